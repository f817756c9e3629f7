// libFuzzer target over the wide form of the formula language.
//
// An input is a formula text as typed (up to 5000 bytes, any byte values,
// beyond the 4096 the form accepts). Its compilation must give one of the
// form's compile errors with a position inside the text, and the three
// lines of FormatCompileError; a compiled formula must have at most 64
// names, each found again by FindCoefficient at its own index. It is then
// evaluated over a column of values that includes infinities, not-a-number,
// the double range's edges and a value from the input bytes, with
// coefficients from the same values: the value of one point
// (EvaluateWide), its gradient (EvaluateWideGradient, every coefficient
// wanted, one twice) and the column (EvaluateWideColumn) must agree to the
// bit up to the column's first failure, which must be the first point where
// the gradient fails, with the same number; every error must be a run-time
// number of the language and every value finite where the error is 0.
//
// Any crash, sanitizer report or broken property below is a finding.

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "FuzzValues.h"
#include "formula/ColumnEvaluation.h"
#include "formula/FormulaGradient.h"
#include "formula/WideFormula.h"

using namespace korvelan;

namespace {

void Require(bool property) {
  if (!property) std::abort();
}

bool IsWideCompileError(int16_t e) {
  return e == 0 || e == 1 || e == 4 || e == 5 || e == 11 || (e >= 13 && e <= 23);
}

bool IsRuntimeError(int16_t e) {
  return e == 0 || (e >= 3 && e <= 16) || e == 20 || e == 21;
}

bool SameBits(double a, double b) {
  return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

const double kValues[] = {0,     1,     -1,     0.5,      3,      -2.5,  1e-40,  -1e-20,  80,
                          709.7, 710,   -745.2, 1e154,    -1e155, 1e300, -1e300, 1.7e308, 2,
                          -2,    170.5, 171,    4.9e-324, kInf,   -kInf, kNaN};

using fuzz::ValueFromBytes;

void CheckCompileError(const std::string& text, const WideCompileError& e) {
  Require(IsWideCompileError(e.number));
  Require(e.position <= text.size());
  if (e.number == 0) return;
  const std::string lines = FormatCompileError(text, e);
  Require(lines.rfind("Erreur ", 0) == 0);
  int breaks = 0;
  for (char c : lines) breaks += c == '\n';
  Require(breaks == 3 && lines.back() == '\n');
  Require(!WideCompileErrorText(e.number).empty());
}

void CheckNames(const WideFormula& formula) {
  Require(formula.CoefficientCount() <= kWideMaxCoefficients);
  for (size_t k = 0; k < formula.CoefficientCount(); ++k) {
    const std::string& name = formula.names[k];
    Require(!name.empty() && name.size() <= static_cast<size_t>(kWideMaxToken));
    Require(FindCoefficient(formula, name) == k);
  }
}

// The three evaluations of one formula over xs with coefficients p.
void CheckAgreement(const WideFormula& formula, std::span<const double> xs,
                    std::span<const double> p) {
  std::vector<size_t> wanted;
  for (size_t k = 0; k < formula.CoefficientCount(); ++k) wanted.push_back(k);
  if (!wanted.empty()) wanted.push_back(0);
  std::vector<double> values(xs.size());
  std::vector<double> jacobian(wanted.size() * xs.size());
  size_t first_error = 0;
  int16_t error = -1;
  EvaluateWideColumn(formula, xs, p, {wanted, jacobian, xs.size()}, values, first_error, error);
  Require(first_error <= xs.size());
  std::vector<double> partials(wanted.size());
  for (size_t i = 0; i < xs.size() && i <= first_error; ++i) {
    double value = 0;
    const int16_t value_error = EvaluateWide(formula, xs[i], p, value);
    Require(IsRuntimeError(value_error));
    if (value_error == 0) Require(std::isfinite(value));
    double gradient_value = 0;
    const int16_t gradient_error =
        EvaluateWideGradient(formula, xs[i], p, wanted, gradient_value, partials);
    if (gradient_error == kDerivativeUndefined) {
      Require(value_error == 0);
    } else {
      Require(gradient_error == value_error);
    }
    if (value_error == 0) Require(SameBits(value, gradient_value));
    if (gradient_error == 0)
      for (double partial : partials) Require(std::isfinite(partial));
    if (i == first_error) {
      Require(gradient_error != 0 && error == gradient_error);
      continue;
    }
    Require(gradient_error == 0);
    Require(SameBits(values[i], gradient_value));
    for (size_t c = 0; c < wanted.size(); ++c)
      Require(SameBits(jacobian[c * xs.size() + i], partials[c]));
  }
  if (first_error == xs.size()) Require(error == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 5000) size = 5000;
  const std::string text(reinterpret_cast<const char*>(data), size);
  WideFormula formula;
  const WideCompileError e = CompileWideFormula(text, formula);
  CheckCompileError(text, e);
  if (e.number != 0) return 0;
  CheckNames(formula);
  (void)IsProgramForm(formula);

  std::vector<double> xs(std::begin(kValues), std::end(kValues));
  xs.push_back(ValueFromBytes(data, size));
  // Coefficients from the values, turning with the input, and all finite
  // ones once.
  std::vector<double> p;
  for (size_t k = 0; k < formula.CoefficientCount(); ++k)
    p.push_back(kValues[(k + size) % std::size(kValues)]);
  CheckAgreement(formula, xs, p);
  for (double& v : p) v = 0.75;
  CheckAgreement(formula, xs, p);
  return 0;
}

// libFuzzer target over the formula compiler and evaluator.
//
// An input is a formula text (at most 255 bytes, any byte values): it goes
// through each of the three compile operations, and every compiled code is
// evaluated for a set of x, y, z and value blocks that includes infinities,
// not-a-number and values beyond the 6-byte range; every evaluation must
// agree, error and bits, with the code-by-code reference evaluator of the
// tests; the gradient evaluation must give the evaluator's value (bits) and
// error, or "derivative undefined" where the evaluator gives 0, with finite
// partial derivatives whenever its error is 0; the column forms of both,
// over a column of those values longer than a chunk, must give at every
// point before their first failure the bits of the scalar ones, and fail
// where they first fail, with the same number. An input whose first byte
// is 0xFF is instead a raw code list (16-bit codes, then constants) written
// straight into the compiled formula, for the evaluator alone.
//
// Any crash, sanitizer report or broken property below is a finding.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "FuzzValues.h"
#include "formula/ColumnEvaluation.h"
#include "formula/CompiledFormula.h"
#include "formula/Compiler.h"
#include "formula/Evaluator.h"
#include "formula/FormulaGradient.h"
#include "formula/MathOperations.h"
#include "support/ReferenceEvaluator.h"

using namespace korvelan;

namespace {

void Require(bool property) {
  if (!property) std::abort();
}

bool IsCompileError(int16_t e) {
  return e == 0 || e == 1 || e == 4 || e == 5 || e == 8 || (e >= 11 && e <= 21) || e == 99;
}

bool IsRuntimeError(int16_t e) {
  return e == 0 || (e >= 3 && e <= 16) || e == 20 || e == 21;
}

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

const double kValues[] = {0,      1,       -1,    0.5,    3,        -2.5,  1e-37, -1e-20,
                          80,     81,      -88.5, 88.5,   1e19,     -2e19, 1e36,  -2e36,
                          1.7e38, -1.7e38, 1e300, -1e300, 4.9e-324, kInf,  -kInf, kNaN};

using fuzz::ValueFromBytes;

void CheckEvaluation(double value, int16_t error) {
  Require(IsRuntimeError(error));
  if (error != 0) return;
  const double magnitude = std::fabs(value);
  Require(std::isfinite(value));
  Require(magnitude <= kHugeMagnitude);
  Require(value == 0 || magnitude >= kTinyMagnitude);
}

// The evaluator's prepared steps give exactly what the codes give one by one.
double EvaluateBoth(double x, double y, double z, const double* block, int16_t& error) {
  const double value = EvaluateCompiled(TheCompiledFormula(), 0, x, y, z, block, error);
  int16_t reference_error = -1;
  const double reference = reference::EvaluateCompiled(0, x, y, z, block, reference_error);
  Require(error == reference_error);
  if (error == 0) Require(std::memcmp(&value, &reference, sizeof value) == 0);
  return value;
}

// F at x: the gradient evaluation agrees with the evaluator, for all the
// partials and for the coefficients alone.
void EvaluateFormulaBoth(double x, const double* block) {
  int16_t error = -1;
  const double value = EvaluateFormula(TheCompiledFormula(), 0, x, block, error);
  CheckEvaluation(value, error);
  for (PartialMask wanted : {kAllPartials, static_cast<PartialMask>(kAllPartials & ~kPartialX)}) {
    int16_t gradient_error = -1;
    const FormulaGradient g =
        EvaluateFormulaGradient(TheCompiledFormula(), 0, x, block, wanted, gradient_error);
    if (error != 0) {
      Require(gradient_error == error);
      continue;
    }
    Require(gradient_error == 0 || gradient_error == kDerivativeUndefined);
    Require(std::memcmp(&g.value, &value, sizeof value) == 0);
    Require(std::isfinite(g.x));
    for (int k = 0; k <= 6; ++k) Require(std::isfinite(g.coefficient[k]));
  }
}

// The column forms against the scalar ones over xs, for the value and for
// two sets of partials.
void EvaluateColumnsBoth(const std::vector<double>& xs, const double* block) {
  std::vector<double> values(xs.size());
  size_t index = 0;
  int16_t error = -1;
  EvaluateColumn(TheCompiledFormula(), xs, block, values, index, error);
  for (size_t i = 0; i <= xs.size(); ++i) {
    if (i == xs.size()) {
      Require(index == xs.size() && error == 0);
      break;
    }
    int16_t e = -1;
    const double v = EvaluateFormula(TheCompiledFormula(), 0, xs[i], block, e);
    if (e != 0) {
      Require(index == i && error == e);
      break;
    }
    Require(std::memcmp(&v, &values[i], sizeof v) == 0);
  }
  std::vector<std::vector<double>> storage(kDualParts, std::vector<double>(xs.size()));
  for (PartialMask wanted :
       {kAllPartials, static_cast<PartialMask>(CoefficientPartial(2) | CoefficientPartial(5))}) {
    PartialColumns partials;
    for (int p = 0; p < kDualParts; ++p)
      if ((wanted >> p & 1) != 0) partials.column[p] = storage[p].data();
    EvaluateGradientColumn(TheCompiledFormula(), xs, block, partials, values, index, error);
    for (size_t i = 0; i <= xs.size(); ++i) {
      if (i == xs.size()) {
        Require(index == xs.size() && error == 0);
        break;
      }
      int16_t e = -1;
      const FormulaGradient g =
          EvaluateFormulaGradient(TheCompiledFormula(), 0, xs[i], block, wanted, e);
      if (e != 0) {
        Require(index == i && error == e);
        break;
      }
      Require(std::memcmp(&g.value, &values[i], sizeof g.value) == 0);
      for (int p = 0; p < kDualParts; ++p) {
        if (partials.column[p] == nullptr) continue;
        const double expected = p == 0 ? g.x : g.coefficient[p];
        Require(std::memcmp(&expected, &storage[p][i], sizeof expected) == 0);
      }
    }
  }
}

// Ordinary values first (so that a column may run past a chunk before it
// fails), then the edge values, the steered value among them.
std::vector<double> ColumnOfValues(double extra) {
  std::vector<double> xs;
  for (size_t i = 0; i < kColumnChunk + 3; ++i) xs.push_back(0.25 + 0.125 * static_cast<double>(i));
  xs.push_back(extra);
  for (double x : kValues) xs.push_back(x);
  return xs;
}

// Both columns: the one above, and ordinary values with the steered one
// alone among them, where a step may take its plain pass in every lane but
// one.
void EvaluateColumnsBoth(double extra, const double* block) {
  EvaluateColumnsBoth(ColumnOfValues(extra), block);
  std::vector<double> alone = ColumnOfValues(extra);
  alone.resize(kColumnChunk + 3);
  alone[17] = extra;
  EvaluateColumnsBoth(alone, block);
}

void EvaluateEverywhere(double extra) {
  const double ones[6] = {1, 1, 1, 1, 1, 1};
  const double odd[6] = {kNaN, kInf, -1e300, 0, 2e-39, -3};
  double steered[6];
  for (int i = 0; i < 6; ++i) steered[i] = extra * (i + 1);
  const double* const blocks[] = {ones, odd, steered};
  for (const double* block : blocks) {
    for (double x : kValues) {
      int16_t error = -1;
      CheckEvaluation(EvaluateBoth(x, extra, -x, block, error), error);
      EvaluateFormulaBoth(x, block);
    }
    int16_t error = -1;
    CheckEvaluation(EvaluateBoth(extra, extra, extra, block, error), error);
    EvaluateColumnsBoth(extra, block);
  }
  int16_t error = 0;
  EvaluateCompiled(TheCompiledFormula(), 1, 1, 1, 1, ones, error);
  Require(error == 100);
  error = 0;
  EvaluateFormulaGradient(TheCompiledFormula(), 2, 1, ones, error);
  Require(error == 100);
}

void CheckCompiledFormula() {
  const CompiledFormula& f = TheCompiledFormula();
  Require(f.CodeLength >= 0 && f.CodeLength <= kMaxCodes);
  Require(f.ConstantCount >= 0 && f.ConstantCount <= kMaxConstants);
  Require(f.LetterCount >= 0 && f.LetterCount <= kLetterCount);
  int constant_codes = 0;
  for (int i = 1; i <= f.CodeLength; ++i)
    if (f.Codes[i] == code::kConstant) ++constant_codes;
  Require(constant_codes == f.ConstantCount);
  Require(f.StepCount >= 0 && f.StepCount <= f.CodeLength);
}

void CheckNormalised(const std::string& text) {
  int significant = 0;
  bool blanks = false;
  for (char c : text) {
    Require(!(c >= 'a' && c <= 'z'));
    if (c == ' ' || c == '\t') {
      blanks = true;
    } else {
      ++significant;
    }
  }
  if (significant <= 100) Require(!blanks);
}

using CompileOperation = void (*)(CompiledFormula&, std::string&, int16_t&, int16_t&);

void CompileAndRun(const std::string& original, CompileOperation compile, double extra) {
  std::string text = original;
  int16_t count = -1;
  int16_t error = -1;
  compile(TheCompiledFormula(), text, count, error);
  Require(IsCompileError(error));
  CheckNormalised(text);
  CheckCompiledFormula();
  if (compile != CompileEquationFree && count != -1) Require(count >= 0 && count <= 6);
  if (compile == CompileEquationFree) Require(count == -1);

  // The normalised text compiles to the same outcome and the same code.
  const CompiledFormula first = TheCompiledFormula();
  std::string again = text;
  int16_t count_again = -1;
  int16_t error_again = -1;
  compile(TheCompiledFormula(), again, count_again, error_again);
  Require(again == text && error_again == error && count_again == count);
  const CompiledFormula& second = TheCompiledFormula();
  Require(second.CodeLength == first.CodeLength && second.ConstantCount == first.ConstantCount);
  for (int i = 1; i <= first.CodeLength; ++i) Require(second.Codes[i] == first.Codes[i]);

  // Incomplete code after a failure must still evaluate safely.
  EvaluateEverywhere(extra);
}

// Raw mode: codes and constants from the bytes, whatever they hold.
void RunRawCode(const uint8_t* data, size_t size) {
  CompiledFormula& f = TheCompiledFormula();
  f = CompiledFormula{};
  size_t i = 0;
  const size_t codes = data[0] % (kMaxCodes + 1);
  f.CodeLength = static_cast<int16_t>(codes);
  for (size_t k = 1; k <= codes; ++k, i += 2) {
    int16_t c = 0;
    if (i + 2 < size) std::memcpy(&c, data + 1 + i, 2);
    f.Codes[k] = c;
  }
  size_t constants = 0;
  for (; i + 9 <= size && constants < static_cast<size_t>(kMaxConstants); i += 8) {
    double v;
    std::memcpy(&v, data + 1 + i, 8);
    f.Constants[++constants] = v;
  }
  f.ConstantCount = static_cast<int16_t>(constants);
  PrepareCompiledFormula(f);
  for (double x : kValues) {
    int16_t error = -1;
    // Even constants that no compiler would store (infinities, not-a-number)
    // never come out as a result.
    CheckEvaluation(EvaluateBoth(x, x, -x, f.Constants.data() + 1, error), error);
    EvaluateFormulaBoth(x, f.Constants.data() + 1);
  }
  EvaluateColumnsBoth(f.Constants[1], f.Constants.data() + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0 && data[0] == 0xFF) {
    if (size > 1) RunRawCode(data + 1, size - 1);
    return 0;
  }
  if (size > 255) size = 255;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const double extra = ValueFromBytes(data, size);
  CompileAndRun(text, CompileFunction, extra);
  CompileAndRun(text, CompileEquationXYZ, extra);
  CompileAndRun(text, CompileEquationFree, extra);
  return 0;
}

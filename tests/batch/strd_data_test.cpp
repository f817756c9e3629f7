// The transcription of the NIST StRD problems in tests/data/strd: at the
// certified values the data give the certified residual sum of squares
// (through a plain long double model of each NIST formula), the counts are
// those of the NIST header, and the formula in the program's language
// computes the same function as the NIST one.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "formula/Compiler.h"
#include "formula/Evaluator.h"
#include "support/StrdProblems.h"

namespace korvelan {
namespace {

struct Header {
  const char* name;
  size_t parameters, observations;
};
// From the NIST files' headers.
const Header kHeaders[] = {
    {"Misra1a", 2, 14},  {"Chwirut2", 3, 54}, {"MGH09", 4, 11},    {"Misra1b", 2, 14},
    {"Misra1c", 2, 14},  {"Misra1d", 2, 14},  {"DanWood", 2, 6},   {"BoxBOD", 2, 6},
    {"Rat42", 3, 9},     {"Rat43", 4, 15},    {"MGH10", 3, 16},    {"Eckerle4", 3, 35},
    {"Lanczos1", 6, 24}, {"Lanczos2", 6, 24}, {"Lanczos3", 6, 24}, {"MGH17", 5, 33},
    {"Roszman1", 4, 25},
};

std::vector<long double> CertifiedValues(const strd::Problem& p) {
  std::vector<long double> b;
  for (const strd::Parameter& q : p.parameters) b.push_back(q.certified);
  return b;
}

TEST(StrdData, EveryProblemIsListedWithTheCountsOfItsHeader) {
  ASSERT_EQ(strd::ProblemNames().size(), std::size(kHeaders));
  for (const Header& h : kHeaders) {
    SCOPED_TRACE(h.name);
    strd::Problem p;
    ASSERT_TRUE(strd::LoadProblem(strd::ProblemPath(h.name), p));
    EXPECT_EQ(p.name, h.name);
    EXPECT_EQ(p.parameters.size(), h.parameters);
    EXPECT_EQ(p.x.size(), h.observations);
    EXPECT_LE(p.x.size(), 100u);
    EXPECT_NE(std::find(strd::ProblemNames().begin(), strd::ProblemNames().end(), h.name),
              strd::ProblemNames().end());
    // The certified residual SD is sqrt(RSS / (N - P)): catches a typo in either.
    const double dof = static_cast<double>(h.observations - h.parameters);
    EXPECT_NEAR(std::sqrt(p.certified_rss / dof), p.certified_residual_sd,
                1e-9 * p.certified_residual_sd);
  }
}

TEST(StrdData, CertifiedValuesGiveTheCertifiedSumOfSquares) {
  for (const std::string& name : strd::ProblemNames()) {
    SCOPED_TRACE(name);
    strd::Problem p;
    ASSERT_TRUE(strd::LoadProblem(strd::ProblemPath(name), p));
    const strd::NistFormula<long double> f = strd::NistFormulaOf<long double>(name);
    ASSERT_NE(f, nullptr);
    const std::vector<long double> b = CertifiedValues(p);
    long double rss = 0;
    // How far the residuals can move because the certified values are
    // printed to 11 digits: at most sum_k |dF/db_k| * 5e-11 |b_k| per point
    // (central differences of the long double model).
    long double rounding = 0;
    for (size_t i = 0; i < p.x.size(); ++i) {
      const long double r = p.y[i] - f(b.data(), p.x[i]);
      rss += r * r;
      long double shift = 0;
      for (size_t k = 0; k < b.size(); ++k) {
        std::vector<long double> up = b, down = b;
        const long double h = 1e-7L * std::abs(b[k]);
        up[k] += h;
        down[k] -= h;
        const long double d = (f(up.data(), p.x[i]) - f(down.data(), p.x[i])) / (2 * h);
        shift += std::abs(d) * 5e-11L * std::abs(b[k]);
      }
      rounding = std::max(rounding, shift);
    }
    // Relative 1e-6 where the residuals are far above that rounding. Lanczos1
    // was generated to 13 digits from the exact model: its certified RSS,
    // 1.4e-25, is below what 11-digit values can reproduce (residuals of
    // 1e-11), so its sum is bounded by (sqrt(RSS) + sqrt(N) * rounding)^2.
    const long double n = static_cast<long double>(p.x.size());
    const long double bound = std::pow(std::sqrt(p.certified_rss) + std::sqrt(n) * rounding, 2);
    if (bound > 1.01L * p.certified_rss) {
      EXPECT_EQ(name, "Lanczos1") << "only Lanczos1 is expected below the rounding";
      EXPECT_LE(rss, bound);
      EXPECT_LT(bound, 1e-18L);  // still far below any other problem's RSS
    } else {
      EXPECT_NEAR(static_cast<double>(rss), p.certified_rss, 1e-6 * p.certified_rss);
    }
  }
}

TEST(StrdData, TheProgramsFormulaIsTheNistFormula) {
  for (const std::string& name : strd::ProblemNames()) {
    strd::Problem p;
    ASSERT_TRUE(strd::LoadProblem(strd::ProblemPath(name), p));
    const strd::NistFormula<long double> f = strd::NistFormulaOf<long double>(name);
    ASSERT_NE(f, nullptr);
    const std::vector<long double> b = CertifiedValues(p);
    double block[6] = {};
    for (size_t k = 0; k < p.parameters.size(); ++k) block[k] = p.parameters[k].certified;
    for (const std::string& formula : {p.formula, p.formula_alt}) {
      if (formula.empty()) continue;
      SCOPED_TRACE(name + " " + formula);
      ASSERT_LE(formula.size(), 100u);
      std::string text = formula;
      int16_t count = 0, error = 0;
      CompileFunction(text, count, error);
      ASSERT_EQ(error, 0);
      ASSERT_EQ(count, static_cast<int16_t>(p.parameters.size()));
      for (size_t i = 0; i < p.x.size(); ++i) {
        const double v = EvaluateFormula(TheCompiledFormula(), 0, p.x[i], block, error);
        ASSERT_EQ(error, 0) << "x = " << p.x[i];
        const double expected = static_cast<double>(f(b.data(), p.x[i]));
        // The language computes powers through EXP and LN, and PI in 6-byte
        // reals: a few units of 1e-13.
        EXPECT_NEAR(v, expected, 1e-12 * std::abs(expected)) << "x = " << p.x[i];
      }
    }
  }
}

}  // namespace
}  // namespace korvelan

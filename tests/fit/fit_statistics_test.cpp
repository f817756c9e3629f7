// The statistics of a fit: the reference figures that the usual fitting tools
// agree on, the certified standard deviations of the StRD problems, the
// weighting rules, and a clear message with nothing non-finite where a
// figure cannot be given.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "FitTestSupport.h"
#include "fit/CompiledFormulaModel.h"
#include "fit/FitStatistics.h"
#include "fit/LevenbergMarquardtEngine.h"
#include "fit/ProgramFormulaCurve.h"
#include "formula/Compiler.h"
#include "platform/Cp437.h"
#include "support/StrdProblems.h"

namespace korvelan {
namespace {

using fittest::Adjust;
using fittest::Block;

// Compiles F without the letter checks of the formula entry.
void Compile(std::string text) {
  int16_t count = 0;
  int16_t error = -1;
  CompileEquationFree(TheCompiledFormula(), text, count, error);
  ASSERT_EQ(error, 0) << text;
}

// Every number of the statistics is finite, and a figure not given is 0.
void ExpectAllFinite(const FitStatistics& s, const std::string& what) {
  for (double v :
       {s.rss, s.residual_sd, s.reduced_chi2, s.r_squared, s.reported_distance, s.distance})
    EXPECT_TRUE(std::isfinite(v)) << what;
  for (size_t k = 0; k < static_cast<size_t>(s.count); ++k) {
    const CoefficientStatistics& c = s.coefficient[k];
    EXPECT_TRUE(std::isfinite(c.value) && std::isfinite(c.standard_error) &&
                std::isfinite(c.percent))
        << what << " coefficient " << k;
    if (!c.has_error) {
      EXPECT_EQ(c.standard_error, 0) << what;
    }
    for (size_t l = 0; l < static_cast<size_t>(s.count); ++l)
      EXPECT_TRUE(std::isfinite(s.correlation[k][l])) << what;
  }
}

// The index of coefficient number n (1 for A).
size_t Index(int16_t n) {
  return static_cast<size_t>(n - 1);
}

// The messages are in code page 437 and the expected texts in UTF-8, so accented letters would not
// match without the conversion.
std::string AllMessages(const FitStatistics& s) {
  std::string out;
  for (const std::string& m : s.messages) out += Cp437ToUtf8(m) + "\n";
  return out;
}

// Close to 2*exp(0.3x) but not on it: at x = 2 the curve gives 3.644 against 3.62. Residuals
// therefore remain, and the standard errors are not 0.
const std::vector<double> kExpX = {1, 2, 3, 4, 5, 6, 7, 8};
const std::vector<double> kExpY = {2.70, 3.62, 4.93, 6.62, 8.99, 12.07, 16.35, 22.01};

TEST(FitStatistics, ReferenceExponentialFitAfterLevenbergMarquardt) {
  Compile("A*EXP(B*X)");
  const CompiledFormulaModel model(TheCompiledFormula());
  CoefficientBlock c = Block({1, 0.1});
  const FitProblem problem{model, FitPoints{kExpX, kExpY}, Adjust({0, 1})};
  const FitSummary summary = LevenbergMarquardtEngine(problem, c, {100});
  ASSERT_EQ(summary.status.number, 0);
  const double distance = summary.distance;
  const FitStatistics s = ComputeFitStatistics(problem, c, 2, distance);
  EXPECT_EQ(s.status, statstatus::kComplete) << AllMessages(s);
  EXPECT_NEAR(s.coefficient[0].value, 2.000975, 5e-7);
  EXPECT_NEAR(s.coefficient[0].standard_error, 0.007192, 5e-7);
  EXPECT_NEAR(s.coefficient[1].value, 0.299820, 5e-7);
  EXPECT_NEAR(s.coefficient[1].standard_error, 0.0005131, 5e-8);
  EXPECT_NEAR(s.coefficient[1].percent, 100 * 0.0005131 / 0.299820, 1e-4);
  EXPECT_NEAR(s.correlation[0][1], -0.978, 5e-4);
  EXPECT_EQ(s.correlation[0][1], s.correlation[1][0]);
  EXPECT_DOUBLE_EQ(s.correlation[0][0], 1);
  EXPECT_NEAR(s.rss, 0.00364328, 5e-9);
  EXPECT_NEAR(s.r_squared, 0.999989, 5e-7);
  EXPECT_EQ(s.ndf, 6);
  EXPECT_TRUE(s.scaled);
  EXPECT_NEAR(s.residual_sd, std::sqrt(s.rss / 6), 1e-15);
  EXPECT_DOUBLE_EQ(s.reduced_chi2, s.rss / 6);
  EXPECT_EQ(s.reported_distance, distance);
  double sum_y2 = 0;
  for (double y : kExpY) sum_y2 += y * y;
  EXPECT_NEAR(s.distance, std::sqrt(s.rss / sum_y2), 1e-15);
  ExpectAllFinite(s, "exp");
}

// At the certified values the standard errors are the certified standard
// deviations, to at least 4 digits (LRE), through the exact Jacobian.
TEST(FitStatistics, StrdCertifiedStandardDeviations) {
  const CompiledFormulaModel model(TheCompiledFormula());
  for (const std::string& name : strd::ReferenceProblemNames()) {
    strd::Problem p;
    ASSERT_TRUE(strd::LoadProblem(strd::ProblemPath(name), p)) << name;
    Compile(p.formula);
    CoefficientBlock c{};
    for (size_t k = 0; k < p.parameters.size(); ++k) c[k] = p.parameters[k].certified;
    const AdjustedSet adjusted = strd::AllAdjusted(p);
    const FitStatistics s = ComputeFitStatistics({model, p.points(), adjusted}, c, adjusted.m, 0);
    ASSERT_EQ(s.status, statstatus::kComplete) << name << AllMessages(s);
    EXPECT_GE(strd::LogRelativeError(s.rss, p.certified_rss), 6) << name;
    EXPECT_GE(strd::LogRelativeError(s.residual_sd, p.certified_residual_sd), 6) << name;
    for (size_t k = 0; k < p.parameters.size(); ++k) {
      const double lre =
          strd::LogRelativeError(s.coefficient[k].standard_error, p.parameters[k].certified_sd);
      EXPECT_GE(lre, 4) << name << " " << p.parameters[k].letter << ": "
                        << s.coefficient[k].standard_error << " vs "
                        << p.parameters[k].certified_sd;
    }
  }
}

// A straight line, where everything has a closed form: se(a) = s / sqrt(Sxx),
// se(b) = s sqrt(1/N + mean^2 / Sxx), corr = -mean / sqrt(Sxx/N + mean^2).
// The same through central differences of a hand-written model, and weighted
// by a constant sigma: scaled errors do not change, absolute ones are
// sqrt(diag (J^T W J)^-1).
TEST(FitStatistics, LineInClosedFormAndItsWeights) {
  const std::vector<double> x = {1, 2, 3, 4, 5};
  const std::vector<double> y = {2.9, 5.2, 6.8, 9.1, 11.0};
  const double sxx = 10, mean = 3, n = 5;
  double sxy = 0;
  for (size_t i = 0; i < x.size(); ++i) sxy += (x[i] - mean) * (y[i] - 7);  // mean y is 7
  const double a = sxy / sxx, b = 7 - a * mean;
  const CoefficientBlock c = Block({a, b});
  const AdjustedSet adjusted = Adjust({0, 1});
  double rss = 0;
  for (size_t i = 0; i < x.size(); ++i) rss += std::pow(y[i] - a * x[i] - b, 2);
  const double s2 = rss / 3;
  const double se_a = std::sqrt(s2 / sxx);
  const double se_b = std::sqrt(s2 * (1 / n + mean * mean / sxx));
  const double corr = -mean / std::sqrt(sxx / n + mean * mean);

  Compile("A*X+B");
  const CompiledFormulaModel compiled(TheCompiledFormula());
  const fittest::LambdaModel hand(
      [](double t, const double* k, int16_t&) { return k[0] * t + k[1]; });
  const std::vector<double> sigma2(5, 2.0);
  struct Case {
    const char* what;
    const FitModel* model;  // the hand-written one has no exact derivatives
    FitPoints data;
    bool absolute_sigma;
    double se_a, se_b, tolerance;
  };
  const Case cases[] = {
      {"exact", &compiled, {x, y}, false, se_a, se_b, 1e-14},
      {"differences", &hand, {x, y}, false, se_a, se_b, 1e-8},
      {"sigma 2 scaled", &compiled, {x, y, sigma2}, false, se_a, se_b, 1e-14},
      {"sigma 2 absolute",
       &compiled,
       {x, y, sigma2},
       true,
       2 / std::sqrt(sxx),
       2 * std::sqrt(1 / n + mean * mean / sxx),
       1e-14},
  };
  for (const Case& k : cases) {
    const FitStatistics s =
        ComputeFitStatistics({*k.model, k.data, adjusted, k.absolute_sigma}, c, 2, 0.1);
    ASSERT_EQ(s.status, statstatus::kComplete) << k.what << AllMessages(s);
    EXPECT_NEAR(s.coefficient[0].standard_error, k.se_a, k.tolerance) << k.what;
    EXPECT_NEAR(s.coefficient[1].standard_error, k.se_b, k.tolerance) << k.what;
    EXPECT_NEAR(s.correlation[0][1], corr, 1e-8) << k.what;
    const double expected_rss = k.data.sigma.empty() ? rss : rss / 4;
    EXPECT_NEAR(s.rss, expected_rss, 1e-13) << k.what;
    EXPECT_EQ(s.weighted, !k.data.sigma.empty()) << k.what;
    EXPECT_EQ(s.scaled, !k.absolute_sigma) << k.what;
  }
}

// Where figures cannot be given: a clear French message naming the
// coefficients, and nothing that is not finite.
TEST(FitStatistics, ClearMessagesInsteadOfInfinities) {
  struct Case {
    const char* what;
    const char* formula;
    std::vector<double> x, y, sigma;
    std::vector<double> coefficients;
    std::vector<int16_t> adjusted;
    FitStatus status;
    const char* message;  // a part of one message, UTF-8
  };
  const std::vector<double> x4 = {1, 2, 3, 4};
  const std::vector<double> y4 = {2, 4.1, 5.9, 8};
  const Case cases[] = {
      {"A+B",
       "(A+B)*X",
       x4,
       y4,
       {},
       {1, 1},
       {1, 2},
       statstatus::kSingular,
       "singulières ou presque : A et B ne sont pas déterminés séparément"},
      {"nearly A+B",
       "(A+B*(1+1E-12*X))*X",
       x4,
       y4,
       {},
       {1, 1},
       {1, 2},
       statstatus::kSingular,
       "A et B ne sont pas déterminés séparément"},
      {"B not in F",
       "A*X",
       x4,
       y4,
       {},
       {2, 1},
       {1, 2},
       statstatus::kNoEffect,
       "B n'a aucun effet sur F"},
      {"C and D not in F",
       "A*X+B",
       x4,
       y4,
       {},
       {2, 0, 1, 1},
       {1, 2, 3, 4},
       statstatus::kNoEffect,
       "Les coefficients C et D n'ont aucun effet sur F"},
      {"ndf 0",
       "A*X+B",
       {1, 2},
       {2, 4},
       {},
       {2, 0},
       {1, 2},
       statstatus::kNoDegreesOfFreedom,
       "Aucun degré de liberté (2 points, 2 coefficients ajustés)"},
      {"all fixed",
       "A*X+B",
       x4,
       y4,
       {},
       {2, 0},
       {},
       statstatus::kNothingAdjusted,
       "Aucun coefficient ajusté"},
      {"F fails",
       "A*LN(X-2)",
       x4,
       y4,
       {},
       {1},
       {1},
       statstatus::kEvaluationFailed,
       "F ne peut être calculée en x = 1 (erreur 12) : Erreur de calcul dans LN"},
      {"corner",
       "A*ABS(X-B)",
       x4,
       y4,
       {},
       {1, 3},
       {1, 2},
       statstatus::kEvaluationFailed,
       "La dérivée de F par rapport à B n'existe pas en x = 3"},
      {"sigma 0",
       "A*X",
       x4,
       y4,
       {1, 1, 0, 1},
       {2},
       {1},
       statstatus::kInvalidSigma,
       "L'écart-type du point 3 n'est pas un nombre positif"},
      {"no point", "A*X", {}, {}, {}, {2}, {1}, statstatus::kNoPoint, "Aucun point"},
      {"flat ordinates",
       "A*X+B",
       x4,
       {1, 1, 1, 1},
       {},
       {0, 1},
       {1, 2},
       statstatus::kComplete,
       "pas de R²"},
  };
  const CompiledFormulaModel model(TheCompiledFormula());
  for (const Case& k : cases) {
    Compile(k.formula);
    CoefficientBlock c{};
    for (size_t i = 0; i < k.coefficients.size(); ++i) c[i] = k.coefficients[i];
    // The table names the adjusted coefficients by their numbers, 1 for A.
    AdjustedSet adjusted;
    for (int16_t a : k.adjusted) adjusted.index[static_cast<size_t>(adjusted.m++)] = Index(a);
    const int16_t count = static_cast<int16_t>(k.coefficients.size());
    const FitStatistics s =
        ComputeFitStatistics({model, FitPoints{k.x, k.y, k.sigma}, adjusted}, c, count, 0.5);
    EXPECT_EQ(s.status, k.status) << k.what << "\n" << AllMessages(s);
    EXPECT_NE(AllMessages(s).find(k.message), std::string::npos) << k.what << "\n"
                                                                 << AllMessages(s);
    ExpectAllFinite(s, k.what);
    if (k.status != statstatus::kComplete) {
      EXPECT_FALSE(s.has_correlation) << k.what;
      for (size_t j = 0; j < static_cast<size_t>(count); ++j)
        EXPECT_FALSE(s.coefficient[j].has_error) << k.what;
    }
    for (size_t j = 0; j < static_cast<size_t>(count); ++j) {
      bool adjusted_j = false;
      for (int16_t a : k.adjusted) adjusted_j |= Index(a) == j;
      EXPECT_EQ(s.coefficient[j].adjusted, adjusted_j) << k.what << " coefficient " << j;
      EXPECT_EQ(s.coefficient[j].value, c[j]) << k.what;
    }
  }
}

// The figures that do not need the covariance stay when it is missing.
TEST(FitStatistics, FiguresWithoutCovariance) {
  Compile("A*X+B");
  const CompiledFormulaModel model(TheCompiledFormula());
  const std::vector<double> x = {1, 2}, y = {2, 5};
  const FitStatistics all_fixed =
      ComputeFitStatistics({model, FitPoints{x, y}, AdjustedSet{}}, Block({2, 1}), 2, 0.25);
  EXPECT_TRUE(all_fixed.has_rss);
  EXPECT_DOUBLE_EQ(all_fixed.rss, 1);  // residuals 2 - 3 and 5 - 5
  EXPECT_EQ(all_fixed.ndf, 2);
  EXPECT_TRUE(all_fixed.has_ndf_figures);
  EXPECT_DOUBLE_EQ(all_fixed.residual_sd, std::sqrt(0.5));
  EXPECT_EQ(all_fixed.reported_distance, 0.25);
  EXPECT_DOUBLE_EQ(all_fixed.distance, std::sqrt(1.0 / 29));
  const FitStatistics no_freedom =
      ComputeFitStatistics({model, FitPoints{x, y}, Adjust({0, 1})}, Block({3, -1}), 2, 0);
  EXPECT_FALSE(no_freedom.has_ndf_figures);
  EXPECT_TRUE(no_freedom.has_r_squared);
  EXPECT_DOUBLE_EQ(no_freedom.r_squared, 1);
}

}  // namespace
}  // namespace korvelan

namespace korvelan {
namespace {

// The program's formula through the CurveModel gives the page's figures to
// the bit, its messages word for word: one form of the statistics.
TEST(FitStatistics, TheFormulaAsACurveModelGivesTheSameFigures) {
  struct Case {
    const char* what;
    const char* formula;
    std::vector<double> x, y, sigma;
    std::vector<double> coefficients;
    std::vector<size_t> adjusted;  // indices, 0 for A
    bool absolute;
  };
  const std::vector<double> x = {1, 2, 3, 4, 5, 6}, y = {2.9, 4.6, 7.2, 11.8, 19.5, 31.9};
  const std::vector<double> sigma = {0.1, 0.2, 0.1, 0.3, 0.5, 0.4};
  const Case cases[] = {
      {"exponential", "A*EXP(B*X)", x, y, {}, {1.8, 0.47}, {0, 1}, false},
      {"weighted", "A*EXP(B*X)+C", x, y, sigma, {1.7, 0.48, 0.2}, {0, 1, 2}, false},
      {"absolute sigma", "A*EXP(B*X)+C", x, y, sigma, {1.7, 0.48, 0.2}, {0, 1, 2}, true},
      {"one fixed", "A*EXP(B*X)+C", x, y, {}, {1.7, 0.48, 0.2}, {0, 2}, false},
      {"nothing adjusted", "A*X+B", x, y, {}, {5, -3}, {}, false},
      {"collinear", "(A+B)*X", x, y, {}, {2, 3}, {0, 1}, false},
      {"no value", "X*SQRT(A)", x, y, {}, {-1}, {0}, false},
      {"no derivative", "A*SQRT(X-B)", x, y, {}, {2, 1}, {0, 1}, false},
  };
  static const std::string kNames[] = {"A", "B", "C", "D", "E", "F"};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Compile(k.formula);
    const CompiledFormulaModel model(TheCompiledFormula());
    CoefficientBlock c{};
    std::copy(k.coefficients.begin(), k.coefficients.end(), c.begin());
    AdjustedSet adjusted;
    for (size_t a : k.adjusted) adjusted.index[static_cast<size_t>(adjusted.m++)] = a;
    const auto count = static_cast<int16_t>(k.coefficients.size());
    const FitStatistics page = ComputeFitStatistics(
        {model, FitPoints{k.x, k.y, k.sigma}, adjusted, k.absolute}, c, count, 0);

    const ProgramFormulaCurve curve(TheCompiledFormula(), k.coefficients.size());
    const CurveSet set{FitPoints{k.x, k.y, k.sigma}, {}};
    std::unique_ptr<bool[]> fixed(new bool[k.coefficients.size()]);
    for (size_t j = 0; j < k.coefficients.size(); ++j)
      fixed[j] = std::find(k.adjusted.begin(), k.adjusted.end(), j) == k.adjusted.end();
    const CurveFitProblem problem{curve,
                                  std::span<const CurveSet>(&set, 1),
                                  std::span<const bool>(fixed.get(), k.coefficients.size()),
                                  {},
                                  k.absolute};
    const FitStatistics wide = ComputeCurveStatistics(problem, k.coefficients, kNames);

    EXPECT_EQ(wide.status, page.status);
    EXPECT_EQ(wide.messages, page.messages);
    EXPECT_EQ(wide.ndf, page.ndf);
    EXPECT_EQ(wide.scaled, page.scaled);
    EXPECT_EQ(wide.rss, page.rss);
    EXPECT_EQ(wide.residual_sd, page.residual_sd);
    EXPECT_EQ(wide.r_squared, page.r_squared);
    EXPECT_EQ(wide.distance, page.distance);
    EXPECT_EQ(wide.has_correlation, page.has_correlation);
    ASSERT_EQ(wide.coefficient.size(), page.coefficient.size());
    for (size_t j = 0; j < page.coefficient.size(); ++j) {
      EXPECT_EQ(wide.coefficient[j].adjusted, page.coefficient[j].adjusted) << j;
      EXPECT_EQ(wide.coefficient[j].has_error, page.coefficient[j].has_error) << j;
      // The wide form folds J by blocks of rows (reflections), the page row
      // by row (rotations): the same R to rounding.
      const auto near = [](double a, double b) {
        return std::fabs(a - b) <= 1e-12 * std::max(std::fabs(a), std::fabs(b));
      };
      EXPECT_PRED2(near, wide.coefficient[j].standard_error, page.coefficient[j].standard_error)
          << j;
      ASSERT_EQ(wide.correlation[j].size(), page.correlation[j].size());
      for (size_t l = 0; l < page.correlation[j].size(); ++l) {
        EXPECT_PRED2(near, wide.correlation[j][l], page.correlation[j][l]) << j << "," << l;
        EXPECT_PRED2(near, wide.covariance[j][l], page.covariance[j][l]) << j << "," << l;
      }
    }
  }
}

}  // namespace
}  // namespace korvelan

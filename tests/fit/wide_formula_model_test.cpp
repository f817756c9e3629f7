#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fit/WideFormulaModel.h"
#include "formula/FormulaGradient.h"
#include "formula/WideFormula.h"

namespace korvelan {
namespace {

WideFormulaModel ModelOf(const std::string& text) {
  WideFormula formula;
  EXPECT_EQ(CompileWideFormula(text, formula).number, 0) << text;
  return WideFormulaModel(std::move(formula));
}

// Points over more than one chunk of the column evaluation, odd in number.
std::vector<double> Points(size_t n) {
  std::vector<double> xs;
  for (size_t i = 0; i < n; ++i) xs.push_back(0.05 + 0.037 * static_cast<double>(i));
  return xs;
}

TEST(WideFormulaModel, GivesTheValuesAndColumnsOfTheGradientAtEveryPoint) {
  struct ModelCase {
    const char* text;
    std::vector<double> p;
    std::vector<size_t> columns;
  };
  const ModelCase cases[] = {
      {"amp*exp(-rate*x)+base", {2, 0.7, 0.1}, {0, 2}},
      {"amp*exp(-rate*x)+base", {2, 0.7, 0.1}, {}},
      {"(A+B*X+C*X^2)/(1+D*X+E*X^2)", {1, 0.5, 0.25, 0.1, 0.05}, {4, 3, 2, 1, 0}},
      {"k1*sin(w*x) + k2*cos(w*x) + k3*x**3", {1, 2, 0.5, 0.1}, {1}},
  };
  for (const ModelCase& c : cases) {
    const WideFormulaModel model = ModelOf(c.text);
    ASSERT_EQ(model.CoefficientCount(), c.p.size()) << c.text;
    const std::vector<double> xs = Points(151);
    const size_t n = xs.size();
    std::vector<double> values(n, -1);
    std::vector<double> jacobian(c.columns.size() * n, -1);
    int16_t error = -1;
    EXPECT_EQ(model.Evaluate(xs, c.p, values, c.columns, jacobian, error), n) << c.text;
    EXPECT_EQ(error, 0) << c.text;
    std::vector<double> partials(c.columns.size());
    for (size_t i = 0; i < n; ++i) {
      double value = 0;
      ASSERT_EQ(EvaluateWideGradient(model.formula(), xs[i], c.p, c.columns, value, partials), 0);
      EXPECT_EQ(values[i], value) << c.text << " at " << xs[i];
      for (size_t col = 0; col < c.columns.size(); ++col)
        EXPECT_EQ(jacobian[col * n + i], partials[col]) << c.text << " column " << col;
    }
  }
}

TEST(WideFormulaModel, StopsAtTheFirstPointWithoutAValue) {
  struct FailureCase {
    const char* text;
    size_t failing;
    double x;
    int16_t error;
  };
  const FailureCase cases[] = {
      {"a*ln(x)", 37, 0, 12},    {"a*ln(x)", 0, -1, 12},
      {"a/x", 130, 0, 4},        {"abs(x-a)", 90, 2, kDerivativeUndefined},
      {"a*exp(x)", 64, 800, 11},
  };
  for (const FailureCase& c : cases) {
    const WideFormulaModel model = ModelOf(c.text);
    std::vector<double> xs = Points(151);
    xs[c.failing] = c.x;
    std::vector<double> values(xs.size());
    std::vector<double> jacobian(xs.size());
    const std::vector<size_t> columns = {0};
    int16_t error = 0;
    EXPECT_EQ(model.Evaluate(xs, std::vector<double>{2}, values, columns, jacobian, error),
              c.failing)
        << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

}  // namespace
}  // namespace korvelan

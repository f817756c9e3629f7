#pragma once
// Hand-written models and point tables for the tests of the fitting engines,
// so that they run without the formula compiler.

#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "fit/FitProblem.h"

namespace korvelan::fittest {

// F given as a lambda over x and the block A..F (c[0] is A). The lambda may
// set error to an evaluator number; it starts at 0 for every evaluation.
class LambdaModel : public FitModel {
 public:
  using Fn = std::function<double(double x, const double* c, int16_t& error)>;
  explicit LambdaModel(Fn fn) : fn_(std::move(fn)) {}
  double Evaluate(double x, const double* c, int16_t& error) const override {
    error = 0;
    ++calls_;
    return fn_(x, c, error);
  }
  int calls() const { return calls_; }

 private:
  Fn fn_;
  mutable int calls_ = 0;
};

// A point table owned by the test.
struct Table {
  std::vector<double> x, y;
  FitPoints points() const { return FitPoints{x, y}; }
  static Table Of(const std::function<double(double)>& f, std::vector<double> xs) {
    Table t;
    t.x = std::move(xs);
    for (double v : t.x) t.y.push_back(f(v));
    return t;
  }
};

// Coefficients A..F as a block.
inline CoefficientBlock Block(std::initializer_list<double> values) {
  CoefficientBlock c{};
  size_t k = 0;
  for (double v : values) c[k++] = v;
  return c;
}

// The adjusted set of the given coefficient indices (0 for A).
inline AdjustedSet Adjust(std::initializer_list<size_t> indices) {
  AdjustedSet a;
  for (size_t i : indices) a.index[static_cast<size_t>(a.m++)] = i;
  return a;
}

}  // namespace korvelan::fittest

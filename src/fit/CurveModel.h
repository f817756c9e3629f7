#pragma once
// F(x; p) for any number of coefficients p[0..k), evaluated over a block of
// points with its exact partial derivatives: what the trust-region engine
// fits, whatever gives F (the wide form of the formula language, or a
// hand-written function in the tests and benchmarks). Names are not the
// model's business: whoever builds it knows them.

#include <cstddef>
#include <cstdint>
#include <span>

namespace korvelan {

class CurveModel {
 public:
  virtual ~CurveModel() = default;

  // k, the length of every p handed to Evaluate.
  virtual size_t CoefficientCount() const = 0;

  // F at every x of xs into values[0..n) (n = xs.size()) for the
  // coefficients p. When `columns` is not empty, also dF/dp[columns[c]] at
  // xs[i] into jacobian[c * n + i] (column-major, one column per listed
  // coefficient; jacobian holds columns.size() * n values). Returns the
  // index of the first point where F or a partial asked for has no value,
  // with the evaluator's number in error; or n with error 0. What is
  // written at and after that index is meaningless. Called from several
  // threads at once on different blocks: it must not write shared state.
  virtual size_t Evaluate(std::span<const double> xs, std::span<const double> p,
                          std::span<double> values, std::span<const size_t> columns,
                          std::span<double> jacobian, int16_t& error) const = 0;
};

}  // namespace korvelan

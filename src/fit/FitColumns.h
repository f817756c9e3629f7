#pragma once
// F and its central differences over all the points of a fit, each column
// evaluated in one pass of the model (FitModel::EvaluateAll), then read by
// the engines point by point in the order they always took them: F at the
// point, then for each adjusted coefficient F at c + h and at c - h. A
// failed evaluation is therefore found at the same point, and at the same
// place within it, as when F was evaluated point by point; no column is
// evaluated beyond the first failure found before it.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "fit/FitProblem.h"

namespace korvelan {

class FitColumns {
 public:
  // F at every point for the block. The column of the
  // last call is kept when the model, the points and the block are the same
  // to the bit: a Levenberg-Marquardt pass after an accepted trial starts
  // from the trial's coefficients, which the trial has just evaluated.
  void EvaluateValues(const FitProblem& problem, const CoefficientBlock& coefficients);
  // The two perturbed columns of each of the problem's adjusted
  // coefficients, after EvaluateValues for the same block.
  void EvaluateDifferences(const FitProblem& problem, const CoefficientBlock& coefficients);

  // F at point i; false, with its number in error, when it failed there.
  bool Value(size_t i, double& f, int16_t& error) const {
    if (i == values_.first_error) {
      error = values_.error;
      return false;
    }
    f = values_.f[i];
    return true;
  }
  // The derivative along the k-th adjusted coefficient (0-based) at point
  // i, as CoefficientDerivative computes it; false, with the number, when F
  // at c + h, or then at c - h, failed there.
  bool Derivative(int k, size_t i, double& d, int16_t& error) const {
    const Column& plus = plus_[k];
    const Column& minus = minus_[k];
    if (i == plus.first_error) {
      error = plus.error;
      return false;
    }
    if (i == minus.first_error) {
      error = minus.error;
      return false;
    }
    d = (plus.f[i] - minus.f[i]) * 0.5 / steps_[k];
    return true;
  }
  // What CoefficientDerivative left in its error after the last coefficient
  // at the last point, when nothing failed: 0 or a warning up to 2.
  int16_t LastDifferenceError() const { return m_ > 0 ? minus_[m_ - 1].error : 0; }

 private:
  struct Column {
    std::vector<double> f;
    size_t first_error = 0;  // the point whose evaluation failed, or the points evaluated
    int16_t error = 0;
  };
  void Fill(Column& column, const FitProblem& problem, const CoefficientBlock& block);

  bool SameValueInputs(const FitProblem& problem, const CoefficientBlock& coefficients) const;

  size_t needed_ = 0;  // the points a reader can reach: up to the first failure found
  int16_t m_ = 0;
  Column values_;
  // What values_ was evaluated for.
  const FitModel* values_model_ = nullptr;
  std::span<const double> values_x_;
  CoefficientBlock values_block_{};
  std::array<Column, kMaxCoefficients> plus_, minus_;
  std::array<double, kMaxCoefficients> steps_{};
};

}  // namespace korvelan

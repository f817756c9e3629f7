#include "fit/FitColumns.h"

#include <cstring>

namespace korvelan {

void FitColumns::Fill(Column& column, const FitProblem& problem, const CoefficientBlock& block) {
  column.f.resize(needed_);
  problem.model.EvaluateAll(problem.points.x.first(needed_), block.data(), column.f,
                            column.first_error, column.error);
  // A reader stops at the first failure: later points need no evaluation.
  if (column.first_error < needed_) needed_ = column.first_error + 1;
}

bool FitColumns::SameValueInputs(const FitProblem& problem,
                                 const CoefficientBlock& coefficients) const {
  const std::span<const double> xs = problem.points.x.first(problem.points.size());
  return values_model_ == &problem.model && values_x_.data() == xs.data() &&
         values_x_.size() == xs.size() &&
         std::memcmp(values_block_.data(), coefficients.data(), sizeof coefficients) == 0;
}

void FitColumns::EvaluateValues(const FitProblem& problem, const CoefficientBlock& coefficients) {
  needed_ = problem.points.size();
  m_ = 0;
  if (SameValueInputs(problem, coefficients)) {
    if (values_.first_error < needed_) needed_ = values_.first_error + 1;
    return;
  }
  Fill(values_, problem, coefficients);
  values_model_ = &problem.model;
  values_x_ = problem.points.x.first(problem.points.size());
  values_block_ = coefficients;
}

void FitColumns::EvaluateDifferences(const FitProblem& problem,
                                     const CoefficientBlock& coefficients) {
  const AdjustedSet& adjusted = problem.adjusted;
  m_ = adjusted.m;
  CoefficientBlock block = coefficients;
  for (int k = 0; k < adjusted.m; ++k) {
    const size_t j = adjusted[k];
    const double c0 = coefficients[j];
    const double h = DifferenceStep(c0);
    steps_[k] = h;
    block[j] = c0 + h;
    Fill(plus_[k], problem, block);
    block[j] = c0 - h;
    Fill(minus_[k], problem, block);
    block[j] = c0;
  }
}

}  // namespace korvelan

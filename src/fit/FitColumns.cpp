#include "fit/FitColumns.h"

namespace korvelan {

void FitColumns::Fill(Column& column, const FitProblem& problem, const CoefficientBlock& block) {
  column.f.resize(needed_);
  problem.model.EvaluateAll(problem.points.x.first(needed_), &block[1], column.f,
                            column.first_error, column.error);
  // A reader stops at the first failure: later points need no evaluation.
  if (column.first_error < needed_) needed_ = column.first_error + 1;
}

void FitColumns::EvaluateValues(const FitProblem& problem, const CoefficientBlock& coefficients) {
  needed_ = problem.points.size();
  m_ = 0;
  Fill(values_, problem, coefficients);
}

void FitColumns::EvaluateDifferences(const FitProblem& problem,
                                     const CoefficientBlock& coefficients,
                                     const AdjustedList& adjusted, int16_t m) {
  m_ = m;
  CoefficientBlock block = coefficients;
  for (int k = 0; k < m; ++k) {
    const int16_t j = adjusted[k + 1];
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

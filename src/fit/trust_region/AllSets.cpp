#include "fit/trust_region/AllSets.h"

#include <vector>

namespace korvelan {

int16_t EvaluateAllSets(const CurveResiduals& residuals, std::span<const double> parameters,
                        double* r, double* jacobian) {
  const size_t n = residuals.points();
  // Per thread, not allocated at every evaluation of a small problem.
  thread_local std::vector<double*> columns;
  for (size_t s = 0; s < residuals.sets(); ++s) {
    const size_t offset = residuals.SetOffset(s);
    columns.clear();
    if (jacobian != nullptr)
      for (size_t column : residuals.SetColumns(s))
        columns.push_back(jacobian + column * n + offset);
    const int16_t error =
        residuals.Evaluate(parameters, s, 0, residuals.SetPoints(s), r + offset, columns);
    if (error != 0) return error;
  }
  return 0;
}

double SumOfSquares(const double* r, size_t n) {
  double ss = 0;
  for (size_t i = 0; i < n; ++i) ss += r[i] * r[i];
  return ss;
}

}  // namespace korvelan

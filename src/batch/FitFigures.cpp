/*
 * Hands a batch fit's points and coefficients to ComputeFitStatistics and rearranges the answer
 * for the reports, mostly by converting between coefficient numbers and positions in the adjusted
 * set.
 */
#include "batch/FitFigures.h"

#include "fit/CompiledFormulaModel.h"
#include "fit/FitStatistics.h"
#include "platform/Cp437.h"

namespace korvelan::batch {

FitFigures ComputeFitFigures(const WeightedPoints& points, const CoefficientBlock& coefficients,
                             int16_t count, const AdjustedSet& adjusted, bool absolute_sigma) {
  // This list starts at 1 while adjusted.index starts at 0: with A and C adjusted, list[1] is 1
  // and list[2] is 3.
  AdjustedList list{};
  for (int j = 0; j < adjusted.m; ++j)
    list[static_cast<size_t>(j) + 1] = static_cast<int16_t>(adjusted.index[static_cast<size_t>(j)]);
  const CompiledFormulaModel model;
  const StatisticsPoints data{FitPoints{points.x, points.y}, points.sigma, absolute_sigma};
  const FitStatistics s = ComputeFitStatistics(data, coefficients, count, list,
                                               static_cast<int16_t>(adjusted.m), 0, model);
  FitFigures f;
  f.rss = s.rss;
  f.ndf = s.ndf;
  f.residual_sd = s.has_ndf_figures ? s.residual_sd : 0;
  f.reduced_chi2 = s.has_ndf_figures ? s.reduced_chi2 : 0;
  f.r2 = s.r_squared;
  f.distance = s.distance;
  for (const std::string& line : s.messages)
    f.problem += (f.problem.empty() ? "" : " ") + Cp437ToUtf8(line);
  f.errors_available = s.has_correlation;
  for (int a = 0; a < adjusted.m; ++a) {
    // The source table is indexed by coefficient number, the result by position: for A and C,
    // correlation[0][1] comes from s.correlation[1][3]. A coefficient without an error keeps 0.
    const size_t k = static_cast<size_t>(adjusted.index[static_cast<size_t>(a)]);
    if (s.coefficient[k].has_error) f.stderr_of[k] = s.coefficient[k].standard_error;
    for (int b = 0; b < adjusted.m; ++b)
      f.correlation[static_cast<size_t>(a)][static_cast<size_t>(b)] =
          s.correlation[k][static_cast<size_t>(adjusted.index[static_cast<size_t>(b)])];
  }
  return f;
}

}  // namespace korvelan::batch

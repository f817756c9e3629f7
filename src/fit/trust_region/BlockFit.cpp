#include "fit/trust_region/BlockFit.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace korvelan {

TrustRegionSummary TrustRegionFitOfBlock(const CurveModel& model, FitPoints points,
                                         const AdjustedSet& adjusted, std::span<const Bound> bounds,
                                         CoefficientBlock& c, const TrustRegionOptions& options) {
  const size_t k = std::min(model.CoefficientCount(), c.size());
  std::vector<double> parameters(c.begin(), c.begin() + static_cast<std::ptrdiff_t>(k));
  // std::vector<bool> has no span: one byte per flag.
  const std::unique_ptr<bool[]> fixed(new bool[k]);
  std::fill_n(fixed.get(), k, true);
  for (int j = 0; j < adjusted.m; ++j)
    if (adjusted[j] < k) fixed[adjusted[j]] = false;
  const CurveSet set{points, {}};
  const CurveFitProblem problem{model, std::span<const CurveSet>(&set, 1),
                                std::span<const bool>(fixed.get(), k),
                                bounds.empty() ? bounds : bounds.first(std::min(k, bounds.size()))};
  const TrustRegionSummary summary = TrustRegionFit(problem, parameters, options);
  std::copy(parameters.begin(), parameters.end(), c.begin());
  return summary;
}

}  // namespace korvelan

// The cost of the profile intervals against one fit: a Gaussian peak on a
// baseline (four coefficients), 200 points, profiled at two levels. One line
//   bench=profile case=gauss4/POINTS fit_ms= fit_ms_min= fit_ms_max=
//     profile_ms= profile_ms_min= profile_ms_max= refits= ratio=
// ratio = median profile time / median fit time (the fit from its start,
// as the batch mode runs it before the profile).

#include <cmath>
#include <cstdio>
#include <vector>

#include "BenchStats.h"
#include "fit/FitStatistics.h"
#include "fit/ProfileIntervals.h"
#include "fit/WideFormulaModel.h"
#include "fit/trust_region/ProfileRefit.h"
#include "fit/trust_region/TrustRegionFit.h"
#include "formula/WideFormula.h"

namespace korvelan {
namespace {

int Run() {
  WideFormula formula;
  if (CompileWideFormula("A*EXP(-(X-M)^2/(2*S^2))+C", formula).number != 0) return 1;
  const WideFormulaModel model(std::move(formula));
  const std::vector<double> truth = {4, 5, 1.2, 0.5}, start = {3.5, 4.7, 1, 0.3};
  for (int n : {50, 200, 2000}) {
    std::vector<double> x, y;
    uint64_t state = 11;
    for (int i = 0; i < n; ++i) {
      x.push_back(10.0 * i / (n - 1));
      const double z = (x.back() - truth[1]) / truth[2];
      state = state * 6364136223846793005ULL + 1442695040888963407ULL;
      const double noise = (static_cast<double>(state >> 11) / 9007199254740992.0 - 0.5) * 0.2;
      y.push_back(truth[0] * std::exp(-0.5 * z * z) + truth[3] + noise);
    }
    const CurveSet set{FitPoints{x, y}, {}};
    const CurveFitProblem problem{model, std::span<const CurveSet>(&set, 1)};
    std::vector<double> fit_rounds, profile_rounds;
    std::vector<double> p;
    int refits = 0;
    for (int round = 0; round < bench::kMinRounds; ++round) {
      fit_rounds.push_back(bench::MillisecondsOf([&] {
        p = start;
        TrustRegionFit(problem, p, TrustRegionOptions{});
      }));
      const FitStatistics statistics = ComputeCurveStatistics(problem, p);
      profile_rounds.push_back(bench::MillisecondsOf([&] {
        const ProfileResult r =
            ComputeProfileIntervals(problem, p, statistics, ProfileOptions{},
                                    TrustRegionProfileRefit(TrustRegionOptions{}));
        refits = r.refits;
        bench::g_sink = r.intervals.empty() ? 0 : r.intervals[0].low.value;
      }));
    }
    const bench::Spread fit = bench::SpreadOf(fit_rounds);
    const bench::Spread profile = bench::SpreadOf(profile_rounds);
    std::printf(
        "bench=profile case=gauss4/%d fit_ms=%.3f fit_ms_min=%.3f fit_ms_max=%.3f "
        "profile_ms=%.3f profile_ms_min=%.3f profile_ms_max=%.3f refits=%d ratio=%.2f\n",
        n, fit.median, fit.min, fit.max, profile.median, profile.min, profile.max, refits,
        profile.median / fit.median);
  }
  return 0;
}

}  // namespace
}  // namespace korvelan

int main() {
  return korvelan::Run();
}

#include "batch/BatchPlotBands.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "batch/BatchCoefficients.h"
#include "batch/BatchWideFit.h"
#include "fit/ConfidenceBands.h"
#include "fit/CurveFitProblem.h"
#include "fit/WideFormulaModel.h"
#include "platform/Cp437.h"

namespace korvelan::batch {

namespace {

// The abscissae of a set's band, over its points' range.
std::vector<double> BandAbscissae(const BatchData& data, bool log_x) {
  const auto [low, high] = std::minmax_element(data.x.begin(), data.x.end());
  std::vector<double> xs;
  if (low == data.x.end()) return xs;
  const bool geometric = log_x && *low > 0;
  const double a = geometric ? std::log(*low) : *low, b = geometric ? std::log(*high) : *high;
  for (size_t i = 0; i < kPlotBandPoints; ++i) {
    const double t = a + (b - a) * static_cast<double>(i) / (kPlotBandPoints - 1);
    xs.push_back(geometric ? std::exp(t) : t);
  }
  return xs;
}

// A band's bounds as the figure takes them: no value (a gap) where F or its
// gradient has none.
FigureBand FigureBandOf(const ConfidenceBand& band, bool prediction) {
  FigureBand out;
  for (const BandPoint& p : band.points) {
    const bool ok = p.error == 0;
    out.x.push_back(p.x);
    out.low.push_back(!ok ? NAN : prediction ? p.prediction_low : p.confidence_low);
    out.high.push_back(!ok ? NAN : prediction ? p.prediction_high : p.confidence_high);
  }
  return out;
}

}  // namespace

BatchError ComputePlotBands(const Request& r, const FitInput& input, const FitOutcome& outcome,
                            PlotBands& bands) {
  const std::vector<BatchData>& sets = *input.sets;
  const WideFormula& formula = *input.formula;
  // The fit's parameters as a fit of these sets lays them out; the bounds
  // tell which ones stopped on a bound (those do not vary in the band).
  ParameterLayout layout;
  if (BatchError e = LayoutParameters(formula.names, sets.size(), r.fit.shared, layout); e.failed())
    return e;
  FileCoefficients file;
  const bool from_file = FileCoefficientsOf(input, file);
  ParameterStart start;
  if (BatchError e = ResolveParameters(r.fit, layout, from_file ? &file : nullptr, start);
      e.failed())
    return e;
  std::vector<double> parameters(layout.names.size(), 0);
  const size_t n = layout.names.size();
  std::unique_ptr<bool[]> fixed(new bool[n]);
  for (size_t p = 0; p < n; ++p) {
    fixed[p] = false;
    for (size_t q = 0; q < outcome.names.size(); ++q)
      if (outcome.names[q] == layout.names[p]) {
        parameters[p] = outcome.values[q];
        fixed[p] = outcome.fixed[q];
      }
  }
  const WideFormulaModel model(formula);
  std::vector<CurveSet> curve_sets;
  for (size_t s = 0; s < sets.size(); ++s)
    curve_sets.push_back(CurveSet{FitPoints{sets[s].x, sets[s].y, sets[s].sigma}, layout.maps[s]});
  const CurveFitProblem problem{model, curve_sets, std::span<const bool>(fixed.get(), n),
                                start.bounds, r.fit.absolute_sigma};
  const FitStatistics statistics = BandStatistics(problem, parameters, layout.names);
  BandOptions options;
  options.level = *r.plot.band_level;
  bands.confidence.assign(sets.size(), std::nullopt);
  bands.prediction.assign(sets.size(), std::nullopt);
  for (size_t s = 0; s < sets.size(); ++s) {
    const std::vector<double> xs = BandAbscissae(sets[s], r.plot.log_x);
    const ConfidenceBand band =
        ComputeConfidenceBand(problem, s, parameters, statistics, xs, options);
    if (!band.available) {
      bands.notes.push_back("--band : pas de bande pour " + sets[s].name + " (" +
                            Cp437ToUtf8(band.message) + ").");
      continue;
    }
    bands.confidence[s] = FigureBandOf(band, false);
    if (r.plot.prediction_band && band.has_prediction)
      bands.prediction[s] = FigureBandOf(band, true);
  }
  return {};
}

}  // namespace korvelan::batch

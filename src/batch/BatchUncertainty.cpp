#include "batch/BatchUncertainty.h"

#include <cmath>
#include <memory>

#include "batch/BatchCoefficients.h"
#include "batch/BatchFiles.h"
#include "batch/BatchReport.h"
#include "fit/CurveFitProblem.h"
#include "fit/WideFormulaModel.h"
#include "fit/trust_region/ProfileRefit.h"
#include "platform/Cp437.h"

namespace korvelan::batch {

namespace {

// The fitted problem again, as the wide fit built it: the same layout of
// parameters, the bounds of the options, the outcome's fixed flags and
// values (by name, so that lm and mc, which report the program's letters,
// fit in too).
struct FittedProblem {
  std::unique_ptr<WideFormulaModel> model;
  std::vector<CurveSet> sets;
  std::unique_ptr<bool[]> fixed;
  std::vector<Bound> bounds;
  std::vector<double> values;
  std::vector<std::string> names;
  bool absolute_sigma = false;
  CurveFitProblem Problem() const {
    return CurveFitProblem{*model, sets, std::span<const bool>(fixed.get(), values.size()), bounds,
                           absolute_sigma};
  }
};

BatchError Rebuild(const Request& r, const FitInput& input, const FitOutcome& o, FittedProblem& f) {
  const std::vector<BatchData>& data = *input.sets;
  ParameterLayout layout;
  if (BatchError e = LayoutParameters(input.formula->names, data.size(), r.fit.shared, layout);
      e.failed())
    return e;
  // The start does not matter here, only the bounds: the outcome's values
  // stand in for a start the options may leave to the file.
  const size_t n = layout.names.size();
  f.values.assign(n, 0);
  f.fixed = std::make_unique<bool[]>(n);
  for (size_t p = 0; p < n; ++p) {
    f.fixed[p] = true;
    for (size_t q = 0; q < o.names.size(); ++q)
      if (o.names[q] == layout.names[p]) {
        f.values[p] = o.values[q];
        f.fixed[p] = o.fixed[q];
      }
  }
  FileCoefficients file{"", f.values, std::vector<bool>(n, false)};
  ParameterStart start;
  if (BatchError e = ResolveParameters(r.fit, layout, data.size() == 1 ? &file : nullptr, start);
      e.failed())
    return e;
  f.bounds = start.bounds;
  if (f.bounds.size() != n) f.bounds.clear();
  f.names = layout.names;
  f.absolute_sigma = r.fit.absolute_sigma;
  f.model = std::make_unique<WideFormulaModel>(*input.formula);
  for (size_t s = 0; s < data.size(); ++s)
    f.sets.push_back(CurveSet{FitPoints{data[s].x, data[s].y, data[s].sigma}, layout.maps[s]});
  return {};
}

void ComputeBands(const Request& r, const FitOutcome& o, const FittedProblem& f,
                  UncertaintyResult& u) {
  const UncertaintyOptions& options = r.uncertainty;
  const CurveFitProblem problem = f.Problem();
  // With errors in x the covariance is ODRPACK's, which the fit gave.
  const FitStatistics statistics =
      r.fit.xsigma ? o.statistics : BandStatistics(problem, f.values, f.names);
  BandOptions band_options;
  band_options.level = *options.band_level;
  band_options.new_sigma = options.band_sigma;
  for (size_t s = 0; s < f.sets.size(); ++s) {
    const std::vector<double> xs =
        !options.band_x.empty()
            ? options.band_x
            : EvenlySpacedAbscissae(f.sets[s].points,
                                    options.band_points.value_or(kDefaultBandPoints));
    u.bands.push_back(ComputeConfidenceBand(problem, s, f.values, statistics, xs, band_options));
  }
}

std::string TraceText(const ProfileResult& profile, const std::vector<std::string>& names) {
  std::string t = "# profil : coefficient tenu, sa valeur, S, puis chaque coefficient :";
  for (const std::string& name : names) t += " " + name;
  t += "\n";
  for (const ProfilePoint& p : profile.trace) {
    t += names[p.parameter] + " " + FormatNumber(p.value) + " " + FormatNumber(p.sum_of_squares);
    for (double v : p.parameters) t += " " + FormatNumber(v);
    t += "\n";
  }
  return t;
}

BatchError ComputeProfile(const Request& r, const FitInput& input, const FitOutcome& o,
                          const FittedProblem& f, UncertaintyResult& u) {
  const CurveFitProblem problem = f.Problem();
  ProfileOptions options;
  if (r.uncertainty.profile_levels) options.levels = *r.uncertainty.profile_levels;
  TrustRegionOptions tr;
  if (r.fit.max_iterations) tr.max_iterations = *r.fit.max_iterations;
  // With errors in x, S and the statistics are those of the orthogonal
  // distance fit (ODRPACK's), and so are the refits.
  if (r.fit.xsigma) {
    u.profile =
        ComputeProfileIntervals(problem, f.values, o.statistics, options,
                                OrthogonalDistanceProfileRefit(input.sets->front().sigma_x, tr));
  } else {
    const FitStatistics statistics = ComputeCurveStatistics(problem, f.values, f.names);
    u.profile = ComputeProfileIntervals(problem, f.values, statistics, options,
                                        TrustRegionProfileRefit(tr));
  }
  if (!u.profile.available) u.notes.push_back(Cp437ToUtf8(u.profile.message));
  if (r.uncertainty.profile_trace.empty()) return {};
  return WriteOutputFile(r.uncertainty.profile_trace, TraceText(u.profile, f.names));
}

}  // namespace

BatchError ComputeBatchUncertainty(const Request& r, const FitInput& input, const FitOutcome& o,
                                   UncertaintyResult& u) {
  u.names = o.names;
  u.band_asked = r.uncertainty.band_level.has_value();
  u.profile_asked = r.uncertainty.profile;
  if (!o.has_statistics) {
    if (u.band_asked || u.profile_asked)
      u.notes.push_back("ajustement en échec : ni bande ni profil.");
    return {};
  }
  const FitStatistics& s = o.statistics;
  if (s.has_rss) {
    double sum_log_weights = 0;
    for (const BatchData& set : *input.sets)
      for (double sigma : set.sigma) sum_log_weights -= 2 * std::log(sigma);
    u.criteria = ComputeInformationCriteria(s.points, s.adjusted, s.rss, sum_log_weights);
  }
  if (!u.band_asked && !u.profile_asked) return {};
  FittedProblem f;
  if (BatchError e = Rebuild(r, input, o, f); e.failed()) return e;
  u.names = f.names;
  if (u.band_asked) ComputeBands(r, o, f, u);
  if (u.profile_asked) return ComputeProfile(r, input, o, f, u);
  return {};
}

}  // namespace korvelan::batch

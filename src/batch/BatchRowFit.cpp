#include "batch/BatchRowFit.h"

#include <algorithm>

#include "batch/BatchVerdict.h"
#include "fit/FitStatistics.h"

namespace korvelan::batch {

namespace {

constexpr const char* kCurveName = "la courbe";

}  // namespace

RowFitter::RowFitter(const WideFormula& formula, const CurveModel& model, const FitOptions& options)
    : formula_(formula), model_(model), options_(options), sets_(1) {
  options_.threads = 1;
  options_.start.clear();
  for (const std::string& name : formula.names) options_.start.push_back(NamedValue{{name, 0}, 0});
  own_path_ = options.method == Method::kTrustRegion && !options.loss.robust() &&
              options.starts == 0 && !options.xsigma;
  layout_error_ = LayoutParameters(formula.names, 1, options.shared, layout_);
  if (options.max_iterations) engine_.max_iterations = *options.max_iterations;
  engine_.threads = 1;
  fixed_.reset(new bool[formula.names.size()]);
  outcome_.names = layout_.names;
  sets_[0].name = kCurveName;
}

void RowFitter::Fit(const FitPoints& points, std::span<const double> start, RowFigures& out) {
  std::fill(out.values.begin(), out.values.end(), NAN);
  std::fill(out.stderrs.begin(), out.stderrs.end(), NAN);
  out.rss = NAN;
  out.iterations = 0;
  out.by_runner = !own_path_;
  if (!own_path_) return FitByRunner(points, start, out);
  // The steps of the runner's trust-region fit, in its order, on one set.
  if (layout_error_.failed()) {
    out.status = layout_error_.code;
    return;
  }
  const size_t k = formula_.names.size();
  for (size_t c = 0; c < k; ++c) options_.start[c].value = start[c];
  if (BatchError e = ResolveParameters(options_, layout_, nullptr, start_); e.failed()) {
    out.status = e.code;
    return;
  }
  size_t adjusted = 0;
  for (size_t p = 0; p < k; ++p) {
    fixed_[p] = start_.fixed[p];
    adjusted += fixed_[p] ? 0 : 1;
  }
  if (BatchError e = CheckEnoughPoints(kCurveName, points.size(), adjusted); e.failed()) {
    out.status = e.code;
    return;
  }
  const CurveSet set{points, {}};
  const CurveFitProblem problem{model_, std::span<const CurveSet>(&set, 1),
                                std::span<const bool>(fixed_.get(), k), start_.bounds,
                                options_.absolute_sigma};
  parameters_ = start_.value;
  FitOutcome& outcome = outcome_;
  outcome.summary = TrustRegionFit(problem, parameters_, engine_);
  SetVerdict(outcome.summary.status, outcome);
  outcome.fixed = start_.fixed;
  outcome.values = outcome.verdict == Verdict::kFailed ? start_.value : parameters_;
  outcome.has_statistics = outcome.verdict != Verdict::kFailed;
  // One row per thread already: the statistics stay on this one, in the
  // storage of the previous row's.
  if (outcome.has_statistics)
    ComputeCurveStatistics(problem, parameters_, layout_.names, 1, outcome.statistics);
  else
    outcome.statistics = FitStatistics();
  JudgeFit({problem, start_.value, parameters_}, outcome);
  TakeFigures(outcome, out);
}

void RowFitter::FitByRunner(const FitPoints& points, std::span<const double> start,
                            RowFigures& out) {
  BatchData& data = sets_[0];
  data.x.assign(points.x.begin(), points.x.end());
  data.y.assign(points.y.begin(), points.y.end());
  data.sigma.assign(points.sigma.begin(), points.sigma.end());
  options_.sigma = !points.sigma.empty();
  const size_t k = formula_.names.size();
  for (size_t c = 0; c < k; ++c) options_.start[c].value = start[c];
  FitOutcome outcome;
  if (BatchError e = RunBatchFit(options_, FitInput{&sets_, &formula_, false}, outcome);
      e.failed()) {
    out.status = e.code;
    return;
  }
  TakeFigures(outcome, out);
}

void RowFitter::TakeFigures(const FitOutcome& outcome, RowFigures& out) {
  out.status = ExitCodeOf(outcome.verdict);
  out.iterations = outcome.summary.passes;
  // One set of points: the parameters are the coefficients, in their order.
  // A coefficient a bound holds has no standard error, as in fit's report.
  for (size_t c = 0; c < out.values.size() && c < outcome.values.size(); ++c) {
    out.values[c] = outcome.values[c];
    if (outcome.has_statistics && outcome.statistics.coefficient[c].has_error &&
        !ReportedAtBound(outcome, c))
      out.stderrs[c] = outcome.statistics.coefficient[c].standard_error;
  }
  if (outcome.has_statistics && outcome.statistics.has_rss) out.rss = outcome.statistics.rss;
}

}  // namespace korvelan::batch

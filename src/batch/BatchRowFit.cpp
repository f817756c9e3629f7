#include "batch/BatchRowFit.h"

#include <algorithm>

#include "batch/BatchFit.h"
#include "batch/BatchVerdict.h"
#include "fit/FitDiagnostics.h"
#include "fit/FitStatus.h"

namespace korvelan::batch {

namespace {

// Points evaluated at a time for J at the result, as the statistics do, so
// that both see the same partials.
constexpr size_t kBlock = 256;
constexpr const char* kCurveName = "la courbe";

// The weight of a point in the statistics; 0 when its sigma gives none.
double WeightOf(const FitPoints& points, size_t i) {
  if (points.sigma.empty()) return 1;
  const double w = 1 / (points.sigma[i] * points.sigma[i]);
  return std::isfinite(w) && w > 0 ? w : 0;
}

}  // namespace

RowFitter::RowFitter(const WideFormula& formula, const CurveModel& model, const FitOptions& options)
    : formula_(formula), model_(model), options_(options), sets_(1) {
  options_.threads = 1;
  options_.start.clear();
  for (const std::string& name : formula.names) options_.start.push_back(NamedValue{{name, 0}, 0});
  plain_ = options.method == Method::kTrustRegion && !options.loss.robust() &&
           options.starts == 0 && !options.xsigma;
  layout_error_ = LayoutParameters(formula.names, 1, options.shared, layout_);
  if (options.max_iterations) engine_.max_iterations = *options.max_iterations;
  engine_.threads = 1;
  engine_.loss = options.loss;
  const size_t k = formula.names.size();
  fixed_.reset(new bool[k]);
  values_.resize(kBlock);
  jacobian_.resize(kBlock * k);
  row_.resize(k);
  gradient_.resize(k);
  sets_[0].name = kCurveName;
}

void RowFitter::Fit(const FitPoints& points, std::span<const double> start, RowFigures& out) {
  std::fill(out.values.begin(), out.values.end(), NAN);
  std::fill(out.stderrs.begin(), out.stderrs.end(), NAN);
  out.rss = NAN;
  out.iterations = 0;
  out.by_runner = false;
  if (!plain_) return FitByRunner(points, start, out);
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
  adjusted_.clear();
  for (size_t p = 0; p < k; ++p) {
    fixed_[p] = start_.fixed[p];
    if (!fixed_[p]) adjusted_.push_back(p);
  }
  if (BatchError e = CheckEnoughPoints(kCurveName, points.size(), adjusted_.size()); e.failed()) {
    out.status = e.code;
    return;
  }
  const CurveSet set{points, {}};
  const CurveFitProblem problem{model_, std::span<const CurveSet>(&set, 1),
                                std::span<const bool>(fixed_.get(), k), start_.bounds,
                                options_.absolute_sigma};
  parameters_ = start_.value;
  const TrustRegionSummary summary = TrustRegionFit(problem, parameters_, engine_);
  out.iterations = summary.passes;
  if (!IsUsable(summary.status)) {
    // The fit command keeps the start after a failure.
    std::copy(start_.value.begin(), start_.value.end(), out.values.begin());
    out.status = ExitCodeOf(Verdict::kFailed);
    return;
  }
  if (!PlainFigures(problem, summary, out)) FitByRunner(points, start, out);
}

bool RowFitter::PlainFigures(const CurveFitProblem& problem, const TrustRegionSummary& summary,
                             RowFigures& out) {
  const FitPoints& points = problem.sets.front().points;
  const size_t n = points.size(), m = adjusted_.size();
  if (m == 0 || n <= m) return false;
  for (size_t p : adjusted_)
    if (!std::isfinite(parameters_[p]) ||
        (p < problem.bounds.size() && AtBound(problem.bounds[p], parameters_[p])))
      return false;
  // J of the weighted residuals, a block of points at a time, with J^T e,
  // |e| and the largest weighted ordinate for the diagnostics' test of a
  // stationary point; then folded into R as the statistics fold it.
  if (r_.size() != static_cast<int>(m)) zero_ = SquareMatrix(static_cast<int>(m));
  r_ = zero_;
  std::fill(gradient_.begin(), gradient_.end(), 0.0);
  double rss = 0, largest_ordinate = 0;
  for (size_t begin = 0; begin < n; begin += kBlock) {
    const size_t count = std::min(kBlock, n - begin);
    int16_t error = 0;
    const size_t valid = model_.Evaluate(points.x.subspan(begin, count), parameters_,
                                         std::span<double>(values_.data(), count), adjusted_,
                                         std::span<double>(jacobian_.data(), m * count), error);
    if (valid < count || error != 0) return false;
    for (size_t i = 0; i < count; ++i) {
      const double y = points.y[begin + i], w = WeightOf(points, begin + i);
      if (w == 0) return false;
      const double residual = y - values_[i], root_w = std::sqrt(w);
      rss += w * residual * residual;
      const double weighted_residual = -residual * root_w;
      for (size_t j = 0; j < m; ++j) {
        double& partial = jacobian_[j * count + i];
        partial *= root_w;
        gradient_[j] += partial * weighted_residual;
      }
      largest_ordinate = std::max(largest_ordinate, std::fabs(y * root_w));
    }
    FoldBlock(count);
  }
  if (!std::isfinite(rss)) return false;
  const NormalInverse inverse = InvertNormalMatrix(r_, static_cast<int>(m));
  if (!inverse.full_rank) return false;
  const int ndf = static_cast<int>(n) - static_cast<int>(m);
  const double scale = options_.absolute_sigma ? 1 : rss / ndf;
  for (size_t a = 0; a < m; ++a) {
    const int ka = static_cast<int>(a);
    for (size_t b = 0; b < m; ++b) {
      const int kb = static_cast<int>(b);
      const double rho =
          inverse.inverse[ka][kb] / std::sqrt(inverse.inverse[ka][ka] * inverse.inverse[kb][kb]);
      if (!std::isfinite(inverse.inverse[ka][kb] * scale) || !std::isfinite(rho)) return false;
    }
    out.stderrs[adjusted_[a]] = std::sqrt(inverse.inverse[ka][ka] * scale);
    if (!std::isfinite(out.stderrs[adjusted_[a]])) return false;
  }
  // The verdict: doubtful at the iteration limit or short of a minimum along
  // a coefficient the data determine; degenerate when the gradient stays
  // along one they do not (a standard error beyond its value).
  Verdict verdict = IsDoubtful(summary.status) ? Verdict::kDoubtful : Verdict::kConverged;
  const double residual_norm = std::sqrt(rss);
  const bool exact_fit = residual_norm <= kExactFit * largest_ordinate;
  for (size_t a = 0; a < m && !exact_fit && verdict != Verdict::kDoubtful; ++a) {
    const double cosine = std::fabs(gradient_[a]) / (inverse.column_norm[a] * residual_norm);
    if (cosine <= kStationaryCosine) continue;
    const size_t p = adjusted_[a];
    verdict =
        out.stderrs[p] > std::fabs(parameters_[p]) ? Verdict::kDegenerate : Verdict::kDoubtful;
  }
  std::copy(parameters_.begin(), parameters_.end(), out.values.begin());
  out.rss = rss;
  out.status = ExitCodeOf(verdict);
  return true;
}

void RowFitter::FoldBlock(size_t count) {
  const size_t m = adjusted_.size();
  const std::span<double> row(row_.data(), m);
  for (size_t i = 0; i < count; ++i) {
    for (size_t j = 0; j < m; ++j) row[j] = jacobian_[j * count + i];
    FoldJacobianRow(r_, row, static_cast<int>(m));
  }
}

void RowFitter::FitByRunner(const FitPoints& points, std::span<const double> start,
                            RowFigures& out) {
  out.by_runner = true;
  std::fill(out.stderrs.begin(), out.stderrs.end(), NAN);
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
  out.status = ExitCodeOf(outcome.verdict);
  out.iterations = outcome.summary.passes;
  // One set of points: the parameters are the coefficients, in their order.
  // A coefficient a bound holds has no standard error, as in fit's report.
  for (size_t c = 0; c < k && c < outcome.values.size(); ++c) {
    out.values[c] = outcome.values[c];
    if (outcome.has_statistics && outcome.statistics.coefficient[c].has_error &&
        !ReportedAtBound(outcome, c))
      out.stderrs[c] = outcome.statistics.coefficient[c].standard_error;
  }
  if (outcome.has_statistics && outcome.statistics.has_rss) out.rss = outcome.statistics.rss;
}

}  // namespace korvelan::batch

#include "fit/CurveResiduals.h"

#include <algorithm>

namespace korvelan {

CurveResiduals::CurveResiduals(const CurveFitProblem& problem, std::vector<size_t> adjusted,
                               size_t parameter_count)
    : model_(problem.model) {
  adjusted_ = std::move(adjusted);
  Build(problem, parameter_count);
}

CurveResiduals::CurveResiduals(const CurveFitProblem& problem, size_t parameter_count)
    : model_(problem.model) {
  AdjustedParameters(problem, parameter_count, adjusted_);
  Build(problem, parameter_count);
}

// Every vector is refilled in place (the storage is reused).
void CurveResiduals::Build(const CurveFitProblem& problem, size_t parameter_count) {
  const size_t k = model_.CoefficientCount();
  std::vector<long>& column_of = storage_->column_of;
  column_of.assign(parameter_count, -1);
  for (size_t j = 0; j < adjusted_.size(); ++j) column_of[adjusted_[j]] = static_cast<long>(j);
  sets_.resize(problem.sets.size());
  for (size_t index = 0; index < problem.sets.size(); ++index) {
    const CurveSet& given = problem.sets[index];
    Set& set = sets_[index];
    set.points = given.points;
    set.offset = points_;
    points_ += given.points.size();
    CoefficientMap(problem, index, set.map);
    set.parameters.clear();
    set.columns.clear();
    set.partials.clear();
    set.partial_to.clear();
    if (set.map.size() != k ||
        std::any_of(set.map.begin(), set.map.end(), [&](size_t p) { return p >= parameter_count; }))
      valid_ = false;
    if (!valid_) continue;
    set.parameters.assign(set.map.begin(), set.map.end());
    std::sort(set.parameters.begin(), set.parameters.end());
    set.parameters.erase(std::unique(set.parameters.begin(), set.parameters.end()),
                         set.parameters.end());
    for (size_t p : set.parameters)
      if (column_of[p] >= 0) set.columns.push_back(static_cast<size_t>(column_of[p]));
    for (size_t c = 0; c < k; ++c) {
      if (column_of[set.map[c]] < 0) continue;
      const size_t column = static_cast<size_t>(column_of[set.map[c]]);
      set.partials.push_back(c);
      set.partial_to.push_back(static_cast<size_t>(
          std::lower_bound(set.columns.begin(), set.columns.end(), column) - set.columns.begin()));
    }
  }
}

int16_t CurveResiduals::EvaluateModel(std::span<const double> parameters, size_t set, size_t begin,
                                      size_t end, double* values,
                                      std::span<double* const> columns) const {
  if (end <= begin) return 0;
  const Set& s = sets_[set];
  const size_t n = end - begin;
  // Per thread: the engine evaluates blocks of points on several at once.
  thread_local std::vector<double> local, jacobian;
  local.resize(s.map.size());
  for (size_t c = 0; c < s.map.size(); ++c) local[c] = parameters[s.map[c]];
  const bool with_partials = !columns.empty();
  const std::span<const size_t> partials =
      with_partials ? std::span<const size_t>(s.partials) : std::span<const size_t>();
  // Where each partial goes straight to its own column, one after the
  // other n apart (the engine's whole J), the model writes them there.
  bool direct = with_partials && partials.size() == columns.size();
  for (size_t c = 0; direct && c < partials.size(); ++c)
    direct = s.partial_to[c] == c && columns[c] == columns[0] + c * n;
  std::span<double> out;
  if (direct) {
    out = std::span<double>(columns[0], partials.size() * n);
  } else {
    jacobian.resize(partials.size() * n);
    out = jacobian;
  }
  int16_t error = 0;
  const size_t valid = model_.Evaluate(s.points.x.subspan(begin, n), local,
                                       std::span<double>(values, n), partials, out, error);
  if (valid < n || error != 0) return error != 0 ? error : int16_t{1};
  if (!with_partials || direct) return 0;
  for (double* column : columns) std::fill(column, column + n, 0.0);
  // Two coefficients of the set on one parameter add their partials.
  for (size_t c = 0; c < partials.size(); ++c) {
    double* column = columns[s.partial_to[c]];
    const double* partial = jacobian.data() + c * n;
    for (size_t i = 0; i < n; ++i) column[i] += partial[i];
  }
  return 0;
}

int16_t CurveResiduals::Evaluate(std::span<const double> parameters, size_t set, size_t begin,
                                 size_t end, double* residuals,
                                 std::span<double* const> columns) const {
  const int16_t error = EvaluateModel(parameters, set, begin, end, residuals, columns);
  if (error != 0 || end <= begin) return error;
  const FitPoints& points = sets_[set].points;
  const size_t n = end - begin;
  if (points.sigma.empty()) {
    for (size_t i = 0; i < n; ++i) residuals[i] -= points.y[begin + i];
    return 0;
  }
  for (size_t i = 0; i < n; ++i) {
    const double w = 1.0 / points.sigma[begin + i];
    residuals[i] = (residuals[i] - points.y[begin + i]) * w;
    for (double* column : columns) column[i] *= w;
  }
  return 0;
}

}  // namespace korvelan

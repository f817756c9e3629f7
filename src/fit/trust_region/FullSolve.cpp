#include "fit/trust_region/FullSolve.h"

#include <ceres/ceres.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "fit/FitDiagnostics.h"
#include "fit/trust_region/AllSets.h"
#include "fit/trust_region/SolverOptions.h"

namespace korvelan {

namespace {

constexpr size_t kBlockPoints = 4096;
// Beyond this many points, the normal equations rather than dense QR.
constexpr size_t kNormalEquationsPoints = 30000;

// One block of points of one set for ceres::Solver; its parameter blocks are
// the parameters the set reads (one value each), the fixed ones held
// constant, so only the adjusted ones have a Jacobian column. A trial point
// is evaluated by value alone, unless `trial_derivatives` asks that a
// derivative without value refuses it too.
class BlockResiduals : public ceres::CostFunction {
 public:
  BlockResiduals(const CurveResiduals& residuals, const std::vector<double>& base, size_t set,
                 size_t begin, size_t end, bool trial_derivatives)
      : residuals_(residuals),
        base_(base),
        set_(set),
        begin_(begin),
        end_(end),
        trial_derivatives_(trial_derivatives) {
    set_num_residuals(static_cast<int>(end - begin));
    const std::vector<size_t>& reads = residuals.SetParameters(set);
    for (size_t k = 0; k < reads.size(); ++k) mutable_parameter_block_sizes()->push_back(1);
    for (size_t column : residuals.SetColumns(set)) {
      const size_t parameter = residuals.adjusted()[column];
      column_block_.push_back(static_cast<size_t>(
          std::lower_bound(reads.begin(), reads.end(), parameter) - reads.begin()));
    }
  }
  bool Evaluate(const double* const* parameters, double* residuals,
                double** jacobians) const override {
    thread_local std::vector<double> values;
    values = base_;
    const std::vector<size_t>& reads = residuals_.SetParameters(set_);
    for (size_t k = 0; k < reads.size(); ++k) values[reads[k]] = parameters[k][0];
    const size_t n = end_ - begin_;
    if (jacobians == nullptr && !trial_derivatives_)
      return residuals_.Evaluate(values, set_, begin_, end_, residuals, {}) == 0;
    thread_local std::vector<double> spare;
    thread_local std::vector<double*> columns;
    spare.resize(n * column_block_.size());
    columns.clear();
    for (size_t c = 0; c < column_block_.size(); ++c) {
      double* own = jacobians != nullptr ? jacobians[column_block_[c]] : nullptr;
      columns.push_back(own != nullptr ? own : spare.data() + c * n);
    }
    return residuals_.Evaluate(values, set_, begin_, end_, residuals, columns) == 0;
  }

 private:
  const CurveResiduals& residuals_;
  const std::vector<double>& base_;
  size_t set_;
  size_t begin_, end_;
  bool trial_derivatives_;
  std::vector<size_t> column_block_;  // for each of the set's columns, its parameter block
};

double SumOfSquaresAt(const CurveResiduals& residuals, const std::vector<double>& parameters) {
  std::vector<double> r(residuals.points());
  if (EvaluateAllSets(residuals, parameters, r.data(), nullptr) != 0)
    return std::numeric_limits<double>::infinity();
  return SumOfSquares(r.data(), r.size());
}

}  // namespace

TrustRegionSummary SolveFull(const CurveFitProblem& problem, const CurveResiduals& residuals,
                             std::vector<double>& parameters, const TrustRegionOptions& options,
                             bool trial_derivatives) {
  const std::vector<double> base = parameters;
  std::vector<double> values = parameters;
  ceres::Problem::Options problem_options;
  problem_options.cost_function_ownership = ceres::TAKE_OWNERSHIP;
  // One loss serves every block; it outlives the problem.
  problem_options.loss_function_ownership = ceres::DO_NOT_TAKE_OWNERSHIP;
  const std::unique_ptr<ceres::LossFunction> loss = MakeCeresLoss(options.loss);
  const size_t block_points = loss ? 1 : kBlockPoints;
  ceres::Problem solver_problem(problem_options);
  std::vector<double*> blocks;
  for (size_t s = 0; s < residuals.sets(); ++s) {
    blocks.clear();
    for (size_t parameter : residuals.SetParameters(s)) blocks.push_back(&values[parameter]);
    const size_t n = residuals.SetPoints(s);
    for (size_t begin = 0; begin < n; begin += block_points)
      solver_problem.AddResidualBlock(
          new BlockResiduals(residuals, base, s, begin, std::min(n, begin + block_points),
                             trial_derivatives),
          loss.get(), blocks);
  }
  std::vector<bool> moving(parameters.size());
  for (size_t j : residuals.adjusted()) moving[j] = true;
  for (size_t k = 0; k < parameters.size(); ++k) {
    double* block = &values[k];
    if (!solver_problem.HasParameterBlock(block)) continue;
    if (!moving[k]) {
      solver_problem.SetParameterBlockConstant(block);
      continue;
    }
    if (problem.bounds.empty()) continue;
    const Bound& b = problem.bounds[k];
    if (b.lower) solver_problem.SetParameterLowerBound(block, 0, *b.lower);
    if (b.upper) solver_problem.SetParameterUpperBound(block, 0, *b.upper);
  }

  ceres::Solver::Options solver_options = SolverOptions(options);
  // Dense QR of J for a small problem; for many points the normal equations,
  // which Ceres forms from the blocks on every core (its dense QR of a tall
  // J runs on one).
  solver_options.linear_solver_type =
      residuals.points() > kNormalEquationsPoints ? ceres::DENSE_NORMAL_CHOLESKY : ceres::DENSE_QR;
  ceres::Solver::Summary s;
  ceres::Solve(solver_options, &solver_problem, &s);

  TrustRegionSummary summary;
  ReadSolverSummary(s, summary);
  if (!IsUsable(summary.status)) return summary;
  for (size_t j : residuals.adjusted()) parameters[j] = values[j];
  return summary;
}

void PolishAtBounds(const CurveFitProblem& problem, const CurveResiduals& residuals,
                    std::vector<double>& parameters, const TrustRegionOptions& options,
                    TrustRegionSummary& summary) {
  std::vector<size_t> free;
  for (size_t j : residuals.adjusted())
    if (!AtBound(problem.bounds[j], parameters[j])) free.push_back(j);
  if (free.empty() || free.size() == residuals.adjusted().size()) return;
  const CurveResiduals polished(problem, free, parameters.size());
  if (!polished.valid()) return;
  std::vector<double> trial = parameters;
  TrustRegionOptions left = options;
  left.max_iterations = std::max(options.max_iterations - summary.passes, 1);
  const TrustRegionSummary more = SolveFull(problem, polished, trial, left, false);
  if (!IsUsable(more.status)) return;
  if (!(SumOfSquaresAt(residuals, trial) <= SumOfSquaresAt(residuals, parameters))) return;
  parameters = std::move(trial);
  summary.passes += more.passes;
  summary.status = more.status;
}

}  // namespace korvelan

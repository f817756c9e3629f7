#pragma once
// What every run of ceres::Solver in this folder shares: stop on a change
// of the sum of squares or a step no larger than rounding (full double
// precision), never on the gradient alone, quietly, on the threads asked
// for (0: every core). Each caller chooses its linear solver. And how a
// run's end reads as the engine's summary.

#include <ceres/ceres.h>

#include <algorithm>
#include <thread>

#include "fit/trust_region/TrustRegionFit.h"

namespace korvelan {

// Full double precision: a step or a change of the sum of squares this
// small relative to the values is rounding, not progress.
inline constexpr double kRelativeTolerance = 1e-15;

inline ceres::Solver::Options SolverOptions(const TrustRegionOptions& options) {
  ceres::Solver::Options solver_options;
  solver_options.max_num_iterations = options.max_iterations;
  solver_options.function_tolerance = kRelativeTolerance;
  solver_options.gradient_tolerance = 0;
  solver_options.parameter_tolerance = kRelativeTolerance;
  solver_options.logging_type = ceres::SILENT;
  solver_options.num_threads =
      options.threads > 0 ? options.threads
                          : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  return solver_options;
}

// The summary of a ceres::Solver run: its iterations (Ceres counts the
// start) and its status, converged, doubtful at the iteration limit, or an
// overflow for a failure.
inline void ReadSolverSummary(const ceres::Solver::Summary& s, TrustRegionSummary& summary) {
  summary.full_solver = true;
  summary.passes = std::max(static_cast<int>(s.iterations.size()) - 1, 0);
  if (s.termination_type == ceres::CONVERGENCE) {
    summary.status = EngineStatus(fitstatus::kConverged);
  } else if (s.termination_type == ceres::NO_CONVERGENCE) {
    summary.status = EngineStatus(fitstatus::kDoubtful);
  } else {
    summary.status = EngineStatus(fitstatus::kOverflow);
  }
}

}  // namespace korvelan

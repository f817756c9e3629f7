#pragma once
// The building blocks of the Levenberg-Marquardt engine: the normal
// equations J^T J and the gradient J^T r at the working coefficients, the
// plain sum of squares of a trial, and the reduction of that sum which the
// linear model predicts for a step.

#include <cstdint>

#include "fit/FitColumns.h"
#include "fit/FitProblem.h"
#include "fit/LinearSolvers.h"

namespace korvelan {

struct NormalEquations {
  Matrix6 a{};            // J^T J over the adjusted coefficients (m x m used)
  Vector6 g{};            // J^T r
  double criterion1 = 0;  // the largest |g_k| reached while summing point by point
};

// Residuals below 1e-18 count as 0; one beyond 1e18 is the engine's status
// 21. Evaluation failures (also of a perturbed coefficient) leave the
// evaluator's number in status, and a warning of the last evaluation (1 or
// 2) the engine's status of that number. Returns the sum of squared
// residuals; the engine's status 0 on success.
double BuildNormalEquations(const FitProblem& problem, CoefficientBlock& coefficients,
                            NormalEquations& equations, FitStatus& status);

// The sum of squared residuals, with the same residual bounds; a sum beyond
// 1e36 is the engine's status 21.
double SumOfSquares(const FitProblem& problem, const CoefficientBlock& coefficients,
                    FitStatus& status);

// The same two, evaluating F in `columns`, which an engine keeps from pass
// to pass so that its buffers are made once.
double BuildNormalEquations(const FitProblem& problem, const CoefficientBlock& coefficients,
                            NormalEquations& equations, FitColumns& columns, FitStatus& status);
double SumOfSquares(const FitProblem& problem, const CoefficientBlock& coefficients,
                    FitColumns& columns, FitStatus& status);

// Half the reduction of the sum of squares predicted for the step d:
// g.d - d.(A - lambda I)d / 2, where A carries the damping lambda on its
// diagonal. Every product passes ProductGuard; a refusal gives status 87.
double PredictedReduction(const Vector6& g, const Vector6& d, const Matrix6& a, double lambda,
                          int16_t m, int16_t& status);

}  // namespace korvelan

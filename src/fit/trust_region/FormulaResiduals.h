#pragma once
// The residuals of F over the points and their exact derivatives with
// respect to the adjusted coefficients: the one Jacobian the trust-region
// engine uses, from the model's column evaluations (F alone through
// FitModel::EvaluateAll, F with its partials through
// JacobianSource::GradientColumn).

#include <cstddef>
#include <cstdint>

#include "fit/FitProblem.h"
#include "fit/JacobianSource.h"

namespace korvelan {

// For points begin..end-1 of the problem: r[i] = (F(x_i) - y_i) / s_i and,
// when jacobian is not null, jacobian[j * stride + i] = dF/dc (x_i) / s_i for
// the j-th adjusted coefficient c (column major, `stride` rows), the
// partials from `partials`, the exact derivatives of the problem's model.
// Returns 0, or the evaluator's number (or, with a Jacobian, the
// derivative's own) of the first point where F or its derivative has no
// value; the outputs are then incomplete.
int16_t EvaluateResiduals(const FitProblem& problem, const JacobianSource& partials,
                          const CoefficientBlock& coefficients, size_t begin, size_t end,
                          double* residuals, double* jacobian, size_t stride);

}  // namespace korvelan

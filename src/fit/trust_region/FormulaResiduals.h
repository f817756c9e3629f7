#pragma once
// The residuals of F over the points and their exact derivatives with
// respect to the adjusted coefficients, from the compiled formula: the one
// Jacobian the trust-region engine and the statistics use.

#include <cstddef>
#include <cstdint>
#include <span>

#include "fit/FitProblem.h"

namespace korvelan {

// For points begin..end-1: r[i] = (F(x_i) - y_i) / s_i and, when jacobian is
// not null, jacobian[j * stride + i] = dF/dc_index[j] (x_i) / s_i (column
// major, `stride` rows). Returns 0, or the evaluator's number (or, with a
// Jacobian, the derivative's own) of the first point where F or its
// derivative has no value; the outputs are then incomplete.
int16_t EvaluateResiduals(const WeightedPoints& points, const CoefficientBlock& coefficients,
                          const AdjustedSet& adjusted, size_t begin, size_t end, double* residuals,
                          double* jacobian, size_t stride);

}  // namespace korvelan

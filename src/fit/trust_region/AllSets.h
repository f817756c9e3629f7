#pragma once
// The residuals of every set of a problem at once, for the solvers of this
// folder.

#include <cstddef>
#include <cstdint>
#include <span>

#include "fit/CurveResiduals.h"

namespace korvelan {

// The residuals of every set, one after the other (rows), and when
// `jacobian` is not null J with one column per adjusted parameter (column
// major, residuals.points() rows), at the whole parameter vector.
int16_t EvaluateAllSets(const CurveResiduals& residuals, std::span<const double> parameters,
                        double* r, double* jacobian);

double SumOfSquares(const double* r, size_t n);

}  // namespace korvelan

#pragma once
// dF/dx of a CurveModel, which gives its partials in the coefficients only:
// the five-point central difference, for the fit with errors in x (the
// Jacobian of its shifts and its standard errors).

#include <cstddef>
#include <span>

#include "fit/CurveModel.h"

namespace korvelan {

// The step of the difference for points spread over xs: a thousandth of
// their range (of their largest |x| when they are all equal; 1e-3 for x all
// 0). Small against the features of F across the points, large against the
// rounding of F.
double SlopeStep(std::span<const double> xs);

// dF/dx at u for the coefficients p with the step h (at least a few units in
// the last place of u); false when F has no value at a point of the
// stencil.
bool CurveSlope(const CurveModel& model, std::span<const double> p, double u, double h,
                double& slope);

}  // namespace korvelan

#pragma once
// A fit of a CurveModel as the trust-region engine and the statistics take
// it: one or several sets of points, each with the model's k coefficients
// mapped into one vector of parameters (a coefficient shared by the sets is
// one parameter, the others one per set; one set with no map is the usual
// fit of k coefficients), and per parameter a fixed flag and bounds (equal
// bounds hold it fixed too). With errors in x, the standard deviations of x
// per point.

#include <cstddef>
#include <span>
#include <vector>

#include "fit/CurveModel.h"
#include "fit/FitProblem.h"

namespace korvelan {

// One set of points, and where each of the model's k coefficients is in the
// parameter vector: parameter[c] for coefficient c. An empty map is the
// identity (coefficient c is parameter c).
struct CurveSet {
  FitPoints points;
  std::vector<size_t> parameter;
};

// Empty `fixed` or `bounds` mean none. It holds spans and a reference: what
// they view outlives it.
struct CurveFitProblem {
  const CurveModel& model;
  std::span<const CurveSet> sets;
  std::span<const bool> fixed{};
  std::span<const Bound> bounds{};
  // For the statistics of weighted points: true when sigma are absolute (the
  // covariance unscaled), false when scaled by the residual variance.
  bool absolute_sigma = false;
};

// The parameters that move: neither fixed nor held by equal bounds, in
// increasing order.
std::vector<size_t> AdjustedParameters(const CurveFitProblem& problem, size_t parameter_count);
// The same into `adjusted` (its storage reused).
void AdjustedParameters(const CurveFitProblem& problem, size_t parameter_count,
                        std::vector<size_t>& adjusted);

// Where set `set`'s coefficients are in the parameter vector (its map, or
// the identity over the model's k coefficients).
std::vector<size_t> CoefficientMap(const CurveFitProblem& problem, size_t set);
// The same into `map` (its storage reused).
void CoefficientMap(const CurveFitProblem& problem, size_t set, std::vector<size_t>& map);

}  // namespace korvelan

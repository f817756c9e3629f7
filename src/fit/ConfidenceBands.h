#pragma once
// Confidence and prediction bands of a fitted curve by the delta method: at
// each x, F at the fitted parameters, its exact gradient g with respect to
// the adjusted ones, the confidence half-width t sqrt(g^T C g) and the
// prediction half-width t sqrt(g^T C g + s^2), t the two-sided Student
// quantile at the fit's degrees of freedom, C the covariance of the fit's
// statistics, s^2 the variance of a new measurement (the residual variance
// unweighted; with sigma, the sigma of a new measurement squared, times the
// reduced chi^2 when the errors are scaled).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fit/CurveFitProblem.h"
#include "fit/FitStatistics.h"

namespace korvelan {

struct BandOptions {
  double level = 0.95;  // 0 < level < 1
  // The sigma of a new measurement, for the prediction band of a weighted
  // fit (none: no prediction band there).
  std::optional<double> new_sigma;
};

struct BandPoint {
  double x = 0;
  int16_t error = 0;  // the evaluator's number where F or g has no value
  double value = 0;
  double confidence_low = 0, confidence_high = 0;
  double prediction_low = 0, prediction_high = 0;  // when the band has_prediction
};

struct ConfidenceBand {
  bool available = false;  // false: no point at all, and `message` says why
  std::string message;     // French, CP437
  size_t set = 0;
  double level = 0;
  double t = 0;  // the two-sided Student factor
  bool has_prediction = false;
  std::string note;  // why there is no prediction band (French, CP437)
  std::vector<BandPoint> points;
};

// The band of set `set` at the abscissae xs, for the fit at `parameters`
// whose statistics are `statistics` (its covariance over the parameters).
ConfidenceBand ComputeConfidenceBand(const CurveFitProblem& problem, size_t set,
                                     std::span<const double> parameters,
                                     const FitStatistics& statistics, std::span<const double> xs,
                                     const BandOptions& options);

// The statistics a band is computed from: the problem's, with the
// parameters that lie on one of their bounds counted as fixed (a coefficient
// stopped by its bound does not vary in the band).
FitStatistics BandStatistics(const CurveFitProblem& problem, std::span<const double> parameters,
                             std::span<const std::string> names = {});

// `count` abscissae evenly spaced from the smallest x of the points to the
// largest (one point: that x; no point: none).
std::vector<double> EvenlySpacedAbscissae(const FitPoints& points, size_t count);

}  // namespace korvelan

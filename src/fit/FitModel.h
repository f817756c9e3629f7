#pragma once
// What the fitting engines work on: the function F to fit (behind a small
// interface, so that the engines run without the formula compiler in tests),
// the points, the 1-based coefficient block and the list of the coefficients
// being adjusted. The engines read nothing else and write only their
// arguments.

#include <array>
#include <cstdint>
#include <span>

#include "limits/Limits.h"

namespace korvelan {

// F(x) for a block of six coefficients A..F. Sets error to 0, or to the
// evaluator's number (3 or more) when F cannot be computed at x; the value is
// meaningless then.
class FitModel {
 public:
  virtual ~FitModel() = default;
  virtual double Evaluate(double x, const double* coefficients, int16_t& error) const = 0;
};

// The measured points, in table order (x[i], y[i] for i = 0..N-1).
struct FitPoints {
  std::span<const double> x;
  std::span<const double> y;
  size_t size() const { return x.size() < y.size() ? x.size() : y.size(); }
};

// The function and the points of one fit.
struct FitProblem {
  const FitModel& model;
  FitPoints points;
};

// Coefficients as the program numbers them: element 0 unused, 1..6 are A..F.
using CoefficientBlock = std::array<double, kMaxCoefficients + 1>;
// 1-based indices of the adjusted coefficients in increasing order, in
// elements 1..m (element 0 unused).
using AdjustedList = std::array<int16_t, kMaxCoefficients + 1>;

// What an engine tells besides its status, for the fit command (the criterion
// lines) and for measurements.
struct EngineReport {
  int16_t passes = 0;     // passes begun
  double criterion1 = 0;  // Levenberg-Marquardt: of the last normal equations
  double criterion3 = 0;  // Levenberg-Marquardt: |S trial - S| of the last pass
};

// Status numbers of the engines. Evaluator numbers (3..16, 20, 21) pass
// through unchanged.
namespace fitstatus {
inline constexpr int16_t kNotRun = -1;
inline constexpr int16_t kConverged = 0;
inline constexpr int16_t kDoubtful = 1;
inline constexpr int16_t kSingular = 2;            // an exactly zero pivot
inline constexpr int16_t kOverflow = 21;           // a magnitude bound exceeded
inline constexpr int16_t kNoOrdinates = 22;        // every ordinate 0, or no point
inline constexpr int16_t kPivotTooSmall = 80;      // never leaves an engine
inline constexpr int16_t kPredictionRefused = 87;  // a product refused by its guard
}  // namespace fitstatus

// The evaluator reports failure with a number above 2.
inline bool EvaluationFailed(int16_t error) {
  return error > 2;
}

// Derivative of F with respect to coefficient j at x, by central difference
// on the working coefficients: step h = |1e-5 c|, at least 1e-7. The
// coefficient is put back afterwards, also on failure; a failed evaluation
// leaves its number in error and gives 0.
double CoefficientDerivative(const FitModel& model, CoefficientBlock& coefficients, int16_t j,
                             double x, int16_t& error);

// True when m is 0..6 and the first m entries name coefficients 1..6.
bool ValidAdjustedList(const AdjustedList& adjusted, int16_t m);

// The sum of the squared ordinates.
double SumOfSquaredOrdinates(FitPoints points);

// What leaves an engine is always finite: when the distance or an adjusted
// coefficient is not a finite number a Real6 can hold, the status becomes 21
// (an overflow) and a non-finite distance becomes 0. A fatal status is kept.
void SealEngineResult(const CoefficientBlock& coefficients, const AdjustedList& adjusted, int16_t m,
                      double& distance, int16_t& status);

}  // namespace korvelan

#pragma once
// fit/: the fit command ("Moindres Carrés" and Levenberg-Marquardt), its
// results screen, and the two engines with their linear algebra, which are
// pure over their arguments and include nothing of the working state.
//
// What the fitting engines work on: the function F to fit (behind a small
// interface, so that the engines run without the formula compiler in tests),
// the points, the 1-based coefficient block, the options of a run (which
// coefficients are adjusted, how many passes) and the summary a run gives
// back. The engines read nothing else and write only the coefficients.

#include <array>
#include <cstdint>
#include <span>

#include "limits/Limits.h"

namespace korvelan {

// The evaluator reports failure with a number above 2.
inline bool EvaluationFailed(int16_t error) {
  return error > 2;
}

// F(x) for a block of six coefficients A..F. Sets error to 0, or to the
// evaluator's number (3 or more) when F cannot be computed at x; the value is
// meaningless then.
class FitModel {
 public:
  virtual ~FitModel() = default;
  virtual double Evaluate(double x, const double* coefficients, int16_t& error) const = 0;
  // F at every x of xs for one block, into out[0 .. xs.size()). Stops at
  // the first x where F cannot be computed: first_error_index is then its
  // index and error its number; otherwise first_error_index is xs.size()
  // and error what the last evaluation left (0, or a warning up to 2). The
  // engines evaluate a whole column of points at once through it; this one
  // calls Evaluate point by point.
  virtual void EvaluateAll(std::span<const double> xs, const double* coefficients,
                           std::span<double> out, size_t& first_error_index, int16_t& error) const;
};

// The loop of EvaluateAll around one evaluation f(x, error), for the models
// that call it without a virtual call per point.
template <typename Evaluation>
void EvaluateEach(std::span<const double> xs, std::span<double> out, size_t& first_error_index,
                  int16_t& error, Evaluation&& f) {
  error = 0;
  for (size_t i = 0; i < xs.size(); ++i) {
    out[i] = f(xs[i], error);
    if (EvaluationFailed(error)) {
      first_error_index = i;
      return;
    }
  }
  first_error_index = xs.size();
}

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

// What one run of an engine is asked to do, besides the problem and the
// starting coefficients.
struct EngineOptions {
  // The 1-based numbers of the adjusted coefficients, in increasing order,
  // in elements 1..adjusted_count; the others stay as they are.
  AdjustedList adjusted{};
  int16_t adjusted_count = 0;
  // The most passes the run may take (the fit command gives 20 to least
  // squares and 100 to Levenberg-Marquardt).
  int16_t pass_limit = 0;
  // Least squares only: the distance its first pass's change is measured
  // from; 0 for a fit that starts afresh, as the fit command's does.
  double start_distance = 0;
};

// What one run of an engine gives back besides the coefficients. Every
// number in it is finite.
struct EngineSummary {
  int16_t status = fitstatus::kNotRun;  // fitstatus or an evaluator number
  int16_t passes = 0;                   // passes begun
  double distance = 0;                  // the relative distance (each engine says which)
  double criterion1 = 0;                // Levenberg-Marquardt: of the last normal equations
  double criterion3 = 0;                // Levenberg-Marquardt: |S trial - S| of the last pass
};

// The step of the central difference along a coefficient of value c:
// |1e-5 c|, at least 1e-7.
double DifferenceStep(double c);

// Derivative of F with respect to coefficient j at x, by central difference
// on the working coefficients, with the step DifferenceStep(c). The
// coefficient is put back afterwards, also on failure; a failed evaluation
// leaves its number in error and gives 0.
double CoefficientDerivative(const FitModel& model, CoefficientBlock& coefficients, int16_t j,
                             double x, int16_t& error);

// True when m is 0..6 and the first m entries name coefficients 1..6.
bool ValidAdjustedList(const AdjustedList& adjusted, int16_t m);

// The summary a run starts from: status 0 and `distance`; status 2 instead
// when the options' adjusted list does not name coefficients 1..6 (the run
// then ends at once).
EngineSummary BeginEngineRun(const EngineOptions& options, double distance);

// The sum of the squared ordinates.
double SumOfSquaredOrdinates(FitPoints points);

// What leaves an engine is always finite: when the distance or an adjusted
// coefficient is not a finite number a Real6 can hold, the status becomes 21
// (an overflow) and a non-finite distance becomes 0. A fatal status is kept.
void SealEngineResult(const CoefficientBlock& coefficients, const EngineOptions& options,
                      EngineSummary& summary);

}  // namespace korvelan

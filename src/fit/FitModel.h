#pragma once
// fit/: every fitting engine of the program, the statistics of a fit, and
// the fit command of the interactive program with its screens. The three
// engines are pure over their arguments and include nothing of the working
// state:
// - least squares, "Moindres Carrés" (LeastSquaresEngine.h, Gauss-Newton on
//   central differences; the batch mode's "mc");
// - Levenberg-Marquardt (LevenbergMarquardtEngine.h, on central
//   differences; the batch mode's "lm");
// - the trust region (trust_region/TrustRegionFit.h, on the exact Jacobian
//   through Ceres Solver; the batch mode's "tr"), built as a library of its
//   own so that the interactive program does not link Ceres. It includes
//   fit/, never the reverse.
// What they all work on is described in FitProblem.h.
//
// This header: the function F to fit, behind a small interface so that the
// engines run without the formula compiler in tests, the coefficient
// block and the engines' status numbers.

#include <array>
#include <cstddef>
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

// The coefficients A..F at 0-based indices 0..5, the layout the evaluator
// reads (data() is its block); the working state numbers them 1..6, and the
// commands convert at their edge.
using CoefficientBlock = std::array<double, kMaxCoefficients>;

// The letter of the coefficient at `index` (0 is A).
constexpr char CoefficientLetter(size_t index) {
  return static_cast<char>('A' + index);
}

// The formula numbers the partial derivatives of its gradient 1..6 for A..F
// (0 is X): the number of the coefficient at `index`.
constexpr size_t FormulaPartial(size_t index) {
  return index + 1;
}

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

}  // namespace korvelan

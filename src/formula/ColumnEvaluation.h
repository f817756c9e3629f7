#pragma once
// The compiled formula over a whole column of points in one pass: F (and, on
// request, its exact partial derivatives) at every x for one block of
// coefficients, y = z = 0. Each prepared step of the formula is
// decoded once for a chunk of points and applied to all of them, with the
// operations the evaluations of one point use, so every figure is, bit for
// bit, what EvaluateFormula and EvaluateFormulaGradient give at that point.
// The fits call it once per block where they called the evaluator once per
// point. Thread-safe: each thread has its own scratch stack.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "formula/DualNumber.h"
#include "formula/FormulaGradient.h"

namespace korvelan {

// Points evaluated together, step by step.
inline constexpr size_t kColumnChunk = 64;

// Where the partials go: column[0] receives dF/dX, column[k] dF/d(coefficient
// k), k = 1..6, one value per point; a null column is a partial not wanted.
struct PartialColumns {
  std::array<double*, kDualParts> column{};

  PartialMask Wanted() const;
};

// values[i] = EvaluateFormula(formula, 0, xs[i], block, e) for every i (values has at
// least xs.size() elements; block may be null, as for the evaluator). On
// return first_error_index is the first i where e is not 0, and error that
// e; or xs.size() and 0. Points up to the chunk of the first failure are
// evaluated, those after it not; values[first_error_index..] is
// meaningless.
void EvaluateColumn(const CompiledFormula& formula, std::span<const double> xs, const double* block,
                    std::span<double> values, size_t& first_error_index, int16_t& error);

// The same with the partials that `partials` names: at every point before
// first_error_index, values[i] and each wanted column[p][i] are what
// EvaluateFormulaGradient(formula, 0, xs[i], block, wanted, e) gives, and e is 0;
// at first_error_index e is not 0 (the evaluator's number or
// kDerivativeUndefined) and error is e.
void EvaluateGradientColumn(const CompiledFormula& formula, std::span<const double> xs,
                            const double* block, const PartialColumns& partials,
                            std::span<double> values, size_t& first_error_index, int16_t& error);

struct WideFormula;

// Where the wide form's partials go: dF/dp[columns[c]] at point i into
// jacobian[c * n + i] (column-major; jacobian holds columns.size() * n
// values, n the number of points).
struct WideColumnJacobian {
  std::span<const size_t> columns;
  std::span<double> jacobian;
  size_t n = 0;
};

// The wide form over a column of points (WideFormula.h): at every point
// before first_error_index, values[i] and each wanted partial are what
// EvaluateWideGradient gives there with 0; at first_error_index its error
// (the run-time number or kDerivativeUndefined), which goes to error; or
// xs.size() and 0. p holds the coefficients in the formula's order; fewer
// than the formula has, or values or a jacobian too short for the points,
// is error 3 at index 0.
void EvaluateWideColumn(const WideFormula& formula, std::span<const double> xs,
                        std::span<const double> p, const WideColumnJacobian& partials,
                        std::span<double> values, size_t& first_error_index, int16_t& error);

}  // namespace korvelan

#pragma once
// Exact partial derivatives of the compiled formula: the prepared steps of
// a compiled formula run on dual numbers (a value and its derivatives with
// respect to A..F and X), so that the Jacobian of F at a point is exact to
// rounding. The fits' statistics and the batch fitting take their Jacobian
// from here; the value part is the evaluator's own, bit for bit.

#include <array>
#include <cstdint>

#include "formula/CompiledFormula.h"

namespace korvelan {

// The number reported where an operation has no derivative: ABS at 0, INT,
// AINT, ANINT, SIGN, NEG, POS or FACT at a jump, a slope that is infinite
// (SQRT at 0, ASIN or ACOS at 1 or -1, ACOSH at 1) or beyond the range of a
// double, and a**b with a < 0 for a b that varies. It lies outside the
// run-time error table (RuntimeErrorText gives no text for it), beside 100,
// the evaluator's refusal of a derivative, and apart from the fit's own
// statuses (22, 80, 87).
inline constexpr int16_t kDerivativeUndefined = 101;

struct FormulaGradient {
  double value = 0;
  std::array<double, 7> coefficient{};  // [1..6] = dF/dA..dF/dF, [0] unused
  double x = 0;                         // dF/dX
};

// Which partial derivatives a caller needs: bit k for coefficient k (1..6),
// bit 0 for X.
using PartialMask = uint8_t;
inline constexpr PartialMask kPartialX = 1;
inline constexpr PartialMask kAllPartials = 0x7F;
constexpr PartialMask CoefficientPartial(int k) {
  return static_cast<PartialMask>(1u << k);
}

// As EvaluateFormula(formula, selector, x, block, error), plus exact partial
// derivatives.
// - error: whenever EvaluateFormula gives a non-zero number, the same number
//   (a non-zero selector gives 100); where it gives 0, either 0 or
//   kDerivativeUndefined when one of the partial derivatives has no value.
// - value: EvaluateFormula's value, bit for bit, when error is 0 or
//   kDerivativeUndefined; 0 otherwise.
// - partials: finite whenever error is 0; a partial without value is 0.
// Where the rule of an operation gives a constant (0**b, EXP below -80, a
// product or quotient that the magnitude guard makes 0, a result below 1E-36)
// its derivatives are 0.
FormulaGradient EvaluateFormulaGradient(const CompiledFormula& formula, int16_t selector, double x,
                                        const double* block, int16_t& error);

// The same, where only the partials named in `wanted` count: an undefined
// partial outside it is 0 and raises no kDerivativeUndefined (dF/dA of
// A*ABS(X) exists at x = 0, dF/dX does not).
FormulaGradient EvaluateFormulaGradient(const CompiledFormula& formula, int16_t selector, double x,
                                        const double* block, PartialMask wanted, int16_t& error);

}  // namespace korvelan

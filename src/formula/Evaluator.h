#pragma once
// The stack evaluator of a compiled formula. It runs hundreds of thousands
// of times in a fit or an integration: fixed storage only, the value block
// read in place, steps prepared from the codes once per compilation.

#include <cstdint>
#include <string>

#include "formula/CompiledFormula.h"

namespace korvelan {

// The value of the compiled formula for x, y, z and a block of six values
// (A..F: the coefficients of F, or the state y, y', ... of the n-th order
// equation; read in place, never written). `selector` 0 asks for the value; any
// other (a derivative) is refused with error 100. The result is defined only
// when `error` comes back 0; it is then finite, 0 or of a magnitude between
// 1E-36 and 1E36. A value that a 6-byte real cannot hold (infinite, not a
// number, beyond about 1.7E38) read from x, y, z or the block gives error 21.
double EvaluateCompiled(const CompiledFormula& formula, int16_t selector, double x, double y,
                        double z, const double* block, int16_t& error);

// The value of F at x: EvaluateCompiled with y = z = 0.
double EvaluateFormula(const CompiledFormula& formula, int16_t selector, double x,
                       const double* block, int16_t& error);

// The message of a run-time error number (CP437), empty for a number that is
// not in the table (the fit command relies on it for its own statuses).
std::string RuntimeErrorText(int16_t number);

}  // namespace korvelan

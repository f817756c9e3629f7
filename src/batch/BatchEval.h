#pragma once
// korvelan eval: F at each X. By default in the wide form (named
// coefficients, doubles end to end, each number in the shortest form that
// reads back); with --program exactly as the program's f(x) command: X and
// the coefficients read into 6-byte reals, the program's evaluator, 17
// significant digits.

#include <string>

#include "batch/BatchExit.h"
#include "batch/BatchRequest.h"

namespace korvelan::batch {

// Appends the values (or the JSON list) to `out`. F without a value at one
// of the X is kExitEvaluationError, after the values are written.
BatchError RunBatchEval(const Request& request, std::string& out);

}  // namespace korvelan::batch

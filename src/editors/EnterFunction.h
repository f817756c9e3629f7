#pragma once
// The command "ENTRER LA FONCTION": the user types or changes F(x) in the
// formula editor until it compiles (or is emptied); coefficients that the
// new formula brings in start at 1.0, adjusted.

namespace korvelan {

// Works on App(): FormulaText, CoefficientCount, Coefficients,
// CoefficientFixed and the flags FunctionMissing, CoefficientsMissing,
// FitState and ReservedFlag.
void EnterFunctionCommand();

}  // namespace korvelan

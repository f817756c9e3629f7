#pragma once
// ode/: the differential-equation commands of order 1, 2 and n, their
// prompts, and the fourth-order Runge-Kutta integrator (RungeKutta.h) whose
// solution becomes the point table.
//
// What the three differential equation commands share around their own
// screens: the confirmation that the old point table may go, the equation
// compiled into a formula of the command's own, and the solution written into
// the point table.
//
// The equation is compiled from a copy into that formula: FormulaText,
// CoefficientCount and the compiled F stay F's for the whole command, so a
// state saved meanwhile (on a request to end the program) still holds F, and
// F can be evaluated after the command as before it.

#include <cstdint>
#include <string>
#include <string_view>

#include "formula/CompiledFormula.h"
#include "ode/RungeKutta.h"

namespace korvelan {

// Clears the screen and asks "Vous allez effacer l'ancien calcul : confirmez
// vous : [N]" on the first line; true only for the key O (either case).
bool ConfirmErase();

// Marks the point table as replaced by the coming solution: FitState 1,
// ReservedFlag 1, PointsMissing 0.
void BeginEquationRun();

// The signature of CompileEquationXYZ and CompileEquationFree.
using EquationCompiler = void (*)(CompiledFormula& into, std::string& text, int16_t& count,
                                  int16_t& error);

// Compiles a copy of the equation into `into` (the typed text is kept as it
// is for the next time); `normalised` receives the compiler's normalised copy.
// True when it compiled.
bool CompileEquation(const std::string& equation, EquationCompiler compile, CompiledFormula& into,
                     std::string& normalised);

// Asks for a y' or y'' equation at its row (prompt at column 5 of row 10)
// until it compiles with only X, Y and Z; `stored` keeps the typed text for
// the next time. Gives the normalised equation, compiled into `into`.
std::string AskXyzEquation(std::string_view prompt, std::string& stored, CompiledFormula& into);

// The value block handed to a y' or y'' equation: its letters A to F are
// refused by the compiler, so nothing reads it.
inline constexpr double kUnreachableBlock[kOdeFormulaValues] = {};

// The point table takes the solution's points, each rounded to what a 6-byte
// real holds; a solution without any point leaves PointsMissing at 1.
void StoreSolution(const OdeSolution& solution);

}  // namespace korvelan

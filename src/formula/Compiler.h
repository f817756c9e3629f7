#pragma once
// The formula compiler: turns a formula text into the postfix code of a
// compiled formula (the program's F lives in TheCompiledFormula()). Every compile operation first
// normalises the caller's text in place (upper case; blanks and tabs removed when it has at most
// 100 significant characters), even when the compilation then fails, and reports the first error
// met as a number (0 = success). After a failure the compiled formula is incomplete and must not be
// run.

#include <cstdint>
#include <string>

#include "formula/CompiledFormula.h"

namespace korvelan {

// Compiles F(x): the letters used must be X and A up to the n-th letter,
// 1 <= n <= 6 (else error 99). Once the text itself compiles, `count` is set
// to the number of letters other than X (kept within 0..6), also when error
// 99 follows; on any other error it is left unchanged.
void CompileFunction(CompiledFormula& into, std::string& text, int16_t& count, int16_t& error);

// F compiled into the program's one compiled formula, TheCompiledFormula():
// what the commands that set F (the editor, the files, the start-up) call.
void CompileFunction(std::string& text, int16_t& count, int16_t& error);

// Compiles the right-hand side of y' = f(x, y) or y'' = f(x, y, y'): only X,
// Y and Z may appear. Once the text compiles, `count` is set to the number of
// other letters (kept within 0..6) and error 99 follows when it is above 0.
void CompileEquationXYZ(CompiledFormula& into, std::string& text, int16_t& count, int16_t& error);

// Compiles the n-th order equation: any letter may appear, `count` is not
// written.
void CompileEquationFree(CompiledFormula& into, std::string& text, int16_t& count, int16_t& error);

// The message of a compile error number (CP437), empty for an unknown number.
std::string CompileErrorText(int16_t number);

}  // namespace korvelan

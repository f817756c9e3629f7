/*
 * Asks the numeric questions that fill an OdeGrid, on top of two helpers that repeat a prompt
 * until the text reads as a number. The range checks sit in a second loop around those helpers, so
 * a readable but unsuitable number is asked again too.
 */
#include "ode/OdePrompts.h"

#include "platform/Cp437.h"
#include "platform/Machine.h"
#include "ui/FieldInput.h"

namespace korvelan {

namespace {

constexpr int kEquationRow = 3;
constexpr int kX0Row = 5;
constexpr int kX1Row = 6;
constexpr int16_t kMinIntervals = 2;

void WritePrompt(int row, std::string_view prompt) {
  crt().GotoXY(kOdePromptColumn, row);
  crt().Write(prompt);
}

}  // namespace

void ShowEquationLine(std::string_view left_side, std::string_view equation) {
  crt().ClrScr();
  WritePrompt(kEquationRow, "l'equation differentielle est "_cp);
  crt().Write(left_side);
  crt().Write(equation);
}

void AskReal(int row, std::string_view prompt, double& value) {
  int16_t error = 0;
  do {
    WritePrompt(row, prompt);
    ReadReal(value, error);
  } while (error != 0);
}

void AskInteger(int row, std::string_view prompt, int16_t& value) {
  int16_t error = 0;
  do {
    WritePrompt(row, prompt);
    ReadInteger(value, error);
  } while (error != 0);
}

void AskInterval(OdeGrid& grid) {
  grid.x0 = 0;
  grid.x1 = 0;
  AskReal(kX0Row, "Entrer X0 ?"_cp, grid.x0);
  do {
    // Written as a negated comparison so that equal limits are refused as well: X0 = 2 and X1 = 2
    // asks for X1 again.
    AskReal(kX1Row, "Entrer X1 ?"_cp, grid.x1);
  } while (!(grid.x1 > grid.x0));
}

void AskFineness(int row, OdeGrid& grid) {
  // Set once, before the loop: after -3 is typed, an empty answer keeps -3 and the question
  // returns.
  grid.fineness = 1;
  do {
    AskInteger(row, "entrer la FINESSE < 500 : FI ?"_cp, grid.fineness);
  } while (grid.fineness < 0);
  if (grid.fineness == 0) grid.fineness = 1;
}

void AskIntervalCount(int row, std::string_view prompt, OdeGrid& grid) {
  grid.intervals = 0;
  do {
    AskInteger(row, prompt, grid.intervals);
  } while (grid.intervals < kMinIntervals || grid.intervals > kMaxOdeIntervals);
}

}  // namespace korvelan

/*
 * Helpers of the calculation dialogs that place the cursor on the shared screen before they write,
 * so a screen is laid out by fixed rows and columns.
 */
#include "calc/CalcDialog.h"

#include <string>

#include "platform/Machine.h"
#include "ui/FieldInput.h"
#include "ui/Input.h"

namespace korvelan {

void WriteCalcTitle(int column, std::string_view title) {
  crt().GotoXY(column, 1);
  crt().WriteLn(title);
  crt().GotoXY(column, 2);
  crt().WriteLn(std::string(title.size(), '-'));
}

void ReadRealAt(int column, int row, std::string_view prompt, double& value) {
  int16_t error = 0;
  do {
    // Set again on each retry, so a refused entry is asked for at the same place.
    crt().GotoXY(column, row);
    crt().Write(prompt);
    ReadReal(value, error);
  } while (error != 0);
}

void WriteResultLine(int row, int16_t status, std::string_view result) {
  crt().GotoXY(1, row);
  crt().Write(status == 0 ? result : calc_text::kDomainError);
  // Must come before WriteLn, which moves the cursor off this row.
  crt().ClrEol();
  crt().WriteLn();
}

bool WantsAnotherCalculation(bool default_yes) {
  crt().WriteLn();
  if (default_yes) return AskYesNo(calc_text::kAnotherDefaultYes, 'O', 'N') != 'N';
  return AskYesNo(calc_text::kAnotherDefaultNo, 'O', 'N') == 'O';
}

}  // namespace korvelan

/*
 * Lays out the coefficient screen in the shadow and places the cursor on it. Rows, frames and the
 * cursor's lower limit all follow from CoefficientSlots, so they agree with each other.
 * DrawCoefficientScreen only fills the shadow, and ShowCoefficients adds the rows and makes the
 * result visible. Shadow positions count from 0 and GotoXY from 1, hence the + 1 in the cursor
 * placement.
 */
#include "editors/CoefficientEditorInternal.h"
#include "platform/Machine.h"
#include "state/AppState.h"
#include "ui/NumberDisplay.h"
#include "ui/ShadowScreen.h"

namespace korvelan {

namespace {

constexpr uint8_t kTextAttr = 0x0F;
constexpr uint8_t kTitleAttr = 0x70;
constexpr size_t kFormulaLineLength = 55;

// Indexed by CoefficientFixed: 0 adjusted, 1 fixed.
constexpr std::string_view kStatusTexts[] = {"AJUSTE", "-FIXE-"};

}  // namespace

int CoefficientSlots() {
  const int n = App().CoefficientCount;
  // Keeps loops over the coefficients inside their arrays whatever the stored count is.
  return n < 0 ? 0 : (n > kMaxCoefficients ? kMaxCoefficients : n);
}

int LastCoefRow() {
  return CoefficientSlots() == 0 ? kFirstCoefRow : 12 + CoefficientSlots();
}

void DrawCoefficientScreen() {
  PutShadowText(3, 25, "MODIFICATION DES COEFFICIENTS", kTitleAttr);
  PutShadowText(4, 33, "DE LA FONCTION", kTitleAttr);
  const std::string& formula = App().FormulaText;
  PutShadowText(8, 10, "F(x)=" + formula.substr(0, kFormulaLineLength), kTextAttr);
  // A formula of 60 characters shows 55 on the first line and 5 below; column 15 is where the
  // formula starts after "F(x)=".
  if (formula.size() > kFormulaLineLength)
    PutShadowText(9, 15, std::string_view(formula).substr(kFormulaLineLength), kTextAttr);
  // The border lies just under the last row: three coefficients fill rows 13 to 15 and bottom is
  // 16.
  const int bottom = 13 + CoefficientSlots();
  DrawShadowFrame(12, 10, bottom, 24);
  DrawShadowFrame(12, 30, bottom, 37);
  PutShadowText(14, 51, " RAZ ", kTitleAttr);
  PutShadowText(14, 65, " FIN ", kTitleAttr);
}

void ShowCoefficients() {
  const AppState& app = App();
  for (int k = 1; k <= CoefficientSlots(); ++k) {
    const int row = 12 + k;
    PutShadowText(row, 5, std::string{static_cast<char>('A' + k - 1), '='}, kTextAttr);
    PutShadowText(row, kValueFirstColumn, FormatReal(app.Coefficients[k]), kTextAttr);
    // Reducing the flag to 0 or 1 keeps the index inside the two texts.
    PutShadowText(row, kStatusFirstColumn, kStatusTexts[app.CoefficientFixed[k] != 0 ? 1 : 0],
                  kTextAttr);
  }
  ShowShadow();
}

void PlaceCoefficientCursor(const CoefficientEditorState& s) {
  switch (s.Focus) {
    case kFocusValue:
      crt().GotoXY(s.CursorColumn + 1, s.CoefRow + 1);
      break;
    case kFocusStatus:
      crt().GotoXY(35, s.CoefRow + 1);
      break;
    case kFocusReset:
      crt().GotoXY(54, 15);
      break;
    default:
      crt().GotoXY(68, 15);
  }
}

}  // namespace korvelan

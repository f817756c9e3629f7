#include "editors/FormulaEditor.h"

#include <cstdint>
#include <string_view>

#include "editors/FormulaEditorState.h"
#include "platform/Cp437.h"
#include "platform/Machine.h"
#include "state/AppState.h"
#include "ui/Input.h"

namespace korvelan {

namespace {

constexpr uint8_t kBlackOnLightGrey = 0x70;
constexpr uint8_t kBrightWhiteOnBlack = 0x0F;

// The frame: its left border is at column 13, the text rows at rows 4 and 5,
// so text column c of text row r is on screen at 13 + c, 3 + r.
constexpr int kFrameColumn = 13;
constexpr int kFrameTopRow = 3;
constexpr int kFirstTextColumn = kFrameColumn + 1;
constexpr int kLastTextColumn = kFrameColumn + FormulaEditState::kRowLength;

constexpr int kTitleColumn = 27;
constexpr int kTitleRow = 1;
constexpr int kKeyBoxColumn = 20;
constexpr int kKeyBoxRow = 9;
constexpr int kButtonColumn = 37;
constexpr int kButtonRow = 16;
constexpr int kModeColumn = 20;
constexpr int kModeRow = 20;

constexpr std::string_view kTitle = "MODIFICATION DE LA FONCTION";
constexpr std::string_view kKeyBox[] = {
    "┌────────────────────────────────────┐"_cp, "│Touches : Clavier + Flèches         │"_cp,
    "│          ENTREE : FIN              │"_cp, "│          INSER  : Basc. INS/SURIMP │"_cp,
    "└────────────────────────────────────┘"_cp,
};
constexpr std::string_view kButton = " FIN ";
constexpr std::string_view kOverwriteText = "SURIMPRESSION";
constexpr std::string_view kInsertText = "  INSERTION  ";

constexpr char kLowerHalf = static_cast<char>(220);  // ▄
constexpr char kFullBlock = static_cast<char>(219);  // █
constexpr char kUpperHalf = static_cast<char>(223);  // ▀
constexpr int kFrameWidth = FormulaEditState::kRowLength + 2;

void WriteAt(int column, int row, std::string_view cp437, uint8_t attr) {
  crt().SetTextAttr(attr);
  crt().GotoXY(column, row);
  crt().Write(cp437);
}

// The characters of the text go straight into the cells, so that a control
// character in a loaded formula shows as its glyph instead of moving the
// cursor or ringing the bell.
void DrawTextRows(const FormulaEditState& edit) {
  for (int r = 1; r <= FormulaEditState::kRows; ++r) {
    const std::string row_text = edit.RowText(r);
    for (int c = 0; c < FormulaEditState::kRowLength; ++c)
      textScreen().Put(kFrameTopRow + r - 1, kFrameColumn + c,
                       static_cast<uint8_t>(row_text[static_cast<size_t>(c)]), kBrightWhiteOnBlack);
  }
  TheMachine().MaybePresent();
}

void DrawMode(bool insert_mode) {
  WriteAt(kModeColumn, kModeRow, insert_mode ? kInsertText : kOverwriteText, kBrightWhiteOnBlack);
}

void DrawLayout(const FormulaEditState& edit) {
  WriteAt(kTitleColumn, kTitleRow, kTitle, kBlackOnLightGrey);
  WriteAt(kFrameColumn, kFrameTopRow, std::string(kFrameWidth, kLowerHalf), kBrightWhiteOnBlack);
  for (int r = 1; r <= FormulaEditState::kRows; ++r) {
    WriteAt(kFrameColumn, kFrameTopRow + r, std::string_view(&kFullBlock, 1), kBrightWhiteOnBlack);
    WriteAt(kLastTextColumn + 1, kFrameTopRow + r, std::string_view(&kFullBlock, 1),
            kBrightWhiteOnBlack);
  }
  DrawTextRows(edit);
  WriteAt(kFrameColumn, kFrameTopRow + FormulaEditState::kRows + 1,
          std::string(kFrameWidth, kUpperHalf), kBrightWhiteOnBlack);
  int row = kKeyBoxRow;
  for (std::string_view line : kKeyBox) WriteAt(kKeyBoxColumn, row++, line, kBrightWhiteOnBlack);
  DetectMouse();
  if (App().MousePresent) WriteAt(kButtonColumn, kButtonRow, kButton, kBlackOnLightGrey);
  DrawMode(false);
}

bool OnTextRows(int column, int row) {
  return row > kFrameTopRow && row <= kFrameTopRow + FormulaEditState::kRows &&
         column >= kFirstTextColumn && column <= kLastTextColumn;
}

bool OnButton(int column, int row) {
  return row == kButtonRow && column >= kButtonColumn &&
         column < kButtonColumn + static_cast<int>(kButton.size());
}

void PlaceCursor(const FormulaEditState& edit) {
  crt().GotoXY(kFrameColumn + edit.column, kFrameTopRow + edit.row);
}

// Waits for a key or a click that ends the editing. A left click on a text
// row moves the cursor there and the wait goes on; a left click on " FIN "
// or the right button anywhere gives Enter. A waiting key wins.
uint8_t WaitForKey(FormulaEditState& edit) {
  uint8_t key = 0;
  while (!keyboard().KeyPressed()) {
    if (!App().MousePresent) continue;
    int column = 0, row = 0;
    bool left = false, right = false;
    ReadMouse(column, row, left, right);
    if (left && OnTextRows(column, row)) {
      edit.MoveTo(row - kFrameTopRow, column - kFrameColumn);
      PlaceCursor(edit);
    } else if ((left && OnButton(column, row)) || right) {
      // Both buttons up again, so that the click that ended the editing is
      // not also taken by the next wait (an error screen's "Taper une touche").
      WaitForButtonsUp();
      key = keycode::kEnter;
      break;
    }
  }
  if (keyboard().KeyPressed()) key = ReadKeyCode();
  return key;
}

}  // namespace

void FormulaEditor(std::string& text) {
  const uint8_t caller_attr = crt().TextAttr();
  crt().ClrScr();
  FormulaEditState edit(text);
  DrawLayout(edit);

  if (App().MousePresent) {
    LimitMouse(1, 1, 80, 25);
    MoveMouse(1, 1);
    ShowMouseCursor(true);
  }
  SetEditCursor(true);

  for (;;) {
    PlaceCursor(edit);
    const uint8_t key = WaitForKey(edit);
    const bool was_insert = edit.insert_mode;
    const bool done = edit.Apply(key);
    ShowMouseCursor(false);
    if (edit.insert_mode != was_insert) DrawMode(edit.insert_mode);
    DrawTextRows(edit);
    ShowMouseCursor(true);
    if (done) break;
  }

  text = edit.Result();
  ShowMouseCursor(false);
  SetEditCursor(false);
  crt().SetTextAttr(caller_attr);
  crt().ClrScr();
}

}  // namespace korvelan

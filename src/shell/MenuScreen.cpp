/*
 * Composes the menu screen in layers in a cell buffer. ComposeBase lays down background, status
 * line and bar; title highlight, menu frame, items and item highlight go over it in that order,
 * later layers overwriting earlier ones. Nothing here shows the buffer or keeps state between
 * calls, so a closed menu disappears only when the base is composed again.
 */
#include "shell/MenuScreen.h"

#include "platform/Cp437.h"

namespace korvelan {

namespace {

constexpr int kColumns = 80;
constexpr int kStatusRow = 25;
constexpr int kBarRow = 1;

constexpr std::string_view kCaption = "Flèches,Entrée:choisir  Echap:fermer"_cp;
// Counts CP437 bytes, one per screen cell; a caption of another length would no longer match
// columns 21 to 56 and stops the build.
static_assert(kCaption.size() == kStatusCaptionWidth);

// Status indicators.
constexpr int kExponentColumn = 71;
constexpr int kBeepColumn = 72;
constexpr int kDriveColumn = 74;
constexpr int kFlagsColumn = 77;
constexpr uint8_t kEpsilon = 0xEE;
constexpr uint8_t kOmega = 0xEA;

struct FrameGlyphs {
  uint8_t top_left, top_right, bottom_left, bottom_right, horizontal, vertical;
};
constexpr FrameGlyphs kDoubleFrame = {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA};
constexpr FrameGlyphs kSingleFrame = {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3};

}  // namespace

std::string_view StatusCaption() {
  return kCaption;
}

void ComposeBackground(MenuCells& cells) {
  for (size_t i = 0; i < cells.size(); i += 2) {
    cells[i] = ' ';
    cells[i + 1] = menu_attr::kNormal;
  }
}

// The row is blanked first, so an indicator whose setting is off leaves a blank rather than its
// old sign.
void ComposeStatusLine(MenuCells& cells, const AppState& state) {
  const uint8_t attr = menu_attr::kInverse;
  PutMenuText(cells, kStatusRow, 1, std::string(kColumns, ' '), attr);
  PutMenuText(cells, kStatusRow, kStatusCaptionColumn, kCaption, attr);
  if (state.ExponentDisplay) PutMenuCell(cells, kStatusRow, kExponentColumn, kEpsilon, attr);
  if (state.BeepAfterCalc) PutMenuCell(cells, kStatusRow, kBeepColumn, kOmega, attr);
  PutMenuCell(cells, kStatusRow, kDriveColumn, static_cast<uint8_t>(state.DefaultDrive), attr);
  PutMenuCell(cells, kStatusRow, kDriveColumn + 1, ':', attr);
  const struct {
    bool present;
    char letter;
  } flags[] = {
      {state.PointsMissing == 0, 'P'},
      {state.FunctionMissing == 0, 'F'},
      {state.CoefficientsMissing == 0, 'C'},
      {state.FitState == fit_state::kAccepted, 'D'},
  };
  // Letters close up to the left: with points and coefficients but no function, P stands in column
  // 77 and C in 78. All four end exactly at column 80.
  int column = kFlagsColumn;
  for (const auto& flag : flags)
    if (flag.present)
      PutMenuCell(cells, kStatusRow, column++, static_cast<uint8_t>(flag.letter), attr);
}

void ComposeBar(MenuCells& cells, const MenuBar& bar) {
  // The bar text is shorter than the row, so the blanks carry the inverse video to the right edge.
  PutMenuText(cells, kBarRow, 1, std::string(kColumns, ' '), menu_attr::kInverse);
  PutMenuText(cells, kBarRow, 1, bar.BarText, menu_attr::kInverse);
}

// The background must come first, since it blanks all rows, including those of the bar and the
// status line.
void ComposeBase(MenuCells& cells, const MenuBar& bar, const AppState& state) {
  ComposeBackground(cells);
  ComposeStatusLine(cells, state);
  ComposeBar(cells, bar);
}

void HighlightTitle(MenuCells& cells, int menu) {
  // FICHIERS starts at the screen's edge: its highlight is moved one column in.
  const int first = menu == 1 ? 2 : kTitleWidth * (menu - 1) + 1;
  // Changes attributes only, so the bar text must already be there. Menu 2 gives columns 16 to 30.
  for (int c = first; c < first + kTitleWidth; ++c)
    SetMenuAttr(cells, kBarRow, c, menu_attr::kNormal);
}

// Draws the border alone and leaves the inside untouched. Width and height include the border, so
// both must be at least 2. A style other than 2 or 12 gets double lines.
void DrawFrame(MenuCells& cells, int row, int column, int width, int height, int style) {
  const FrameGlyphs& g = (style == 2 || style == 12) ? kSingleFrame : kDoubleFrame;
  const uint8_t attr = style >= 10 ? menu_attr::kInverse : menu_attr::kNormal;
  const int right = column + width - 1;
  const int bottom = row + height - 1;
  for (int c = column + 1; c < right; ++c) {
    PutMenuCell(cells, row, c, g.horizontal, attr);
    PutMenuCell(cells, bottom, c, g.horizontal, attr);
  }
  for (int r = row + 1; r < bottom; ++r) {
    PutMenuCell(cells, r, column, g.vertical, attr);
    PutMenuCell(cells, r, right, g.vertical, attr);
  }
  PutMenuCell(cells, row, column, g.top_left, attr);
  PutMenuCell(cells, row, right, g.top_right, attr);
  PutMenuCell(cells, bottom, column, g.bottom_left, attr);
  PutMenuCell(cells, bottom, right, g.bottom_right, attr);
}

// Menu 1, with left column 1, width 36 and 9 items, gets a frame over columns 2 to 39 and rows 2
// to 12, its texts filling columns 3 to 38.
void DrawMenu(MenuCells& cells, const MenuDef& menu) {
  DrawFrame(cells, menu.TopRow, menu.LeftColumn + 1, menu.TextWidth + 2, menu.ItemCount + 2,
            menu.BoxStyle);
  for (int i = 1; i <= menu.ItemCount; ++i) {
    std::string_view text = menu.ItemText[i];
    PutMenuText(cells, menu.TopRow + i, menu.LeftColumn + 2, text.substr(0, menu.TextWidth),
                menu_attr::kNormal);
  }
}

// Takes a screen row, not an item number: item 3 of menu 1 is row 2 + 3 = 5. Call it after
// DrawMenu, which sets the items back to normal video.
void HighlightItem(MenuCells& cells, const MenuDef& menu, int row) {
  for (int c = 0; c < menu.TextWidth; ++c)
    SetMenuAttr(cells, row, menu.LeftColumn + 2 + c, menu_attr::kInverse);
}

}  // namespace korvelan

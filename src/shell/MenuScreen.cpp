#include "shell/MenuScreen.h"

#include "platform/Cp437.h"

namespace korvelan {

namespace {

constexpr int kColumns = 80;
constexpr int kRows = 25;
constexpr int kStatusRow = 25;
constexpr int kBarRow = 1;
constexpr int kBusyRow = 23;
constexpr int kBusyColumn = 22;

constexpr std::string_view kCaption = "Flèches,Entrée:choisir  Echap:fermer"_cp;
static_assert(kCaption.size() == kStatusCaptionWidth);
constexpr std::string_view kBusyText = "OPERATION EN COURS - VEUILLEZ PATIENTER";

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

size_t CellIndex(int row, int column) {
  return static_cast<size_t>(((row - 1) * kColumns + (column - 1)) * 2);
}

bool OnScreen(int row, int column) {
  return row >= 1 && row <= kRows && column >= 1 && column <= kColumns;
}

void PutCell(MenuCells& cells, int row, int column, uint8_t ch, uint8_t attr) {
  if (!OnScreen(row, column)) return;
  cells[CellIndex(row, column)] = ch;
  cells[CellIndex(row, column) + 1] = attr;
}

}  // namespace

std::string_view StatusCaption() {
  return kCaption;
}

void PutMenuText(MenuCells& cells, int row, int column, std::string_view cp437, uint8_t attr) {
  for (char c : cp437) PutCell(cells, row, column++, static_cast<uint8_t>(c), attr);
}

void SetMenuAttr(MenuCells& cells, int row, int column, uint8_t attr) {
  if (OnScreen(row, column)) cells[CellIndex(row, column) + 1] = attr;
}

uint8_t MenuChar(const MenuCells& cells, int row, int column) {
  return OnScreen(row, column) ? cells[CellIndex(row, column)] : ' ';
}

uint8_t MenuAttr(const MenuCells& cells, int row, int column) {
  return OnScreen(row, column) ? cells[CellIndex(row, column) + 1] : menu_attr::kNormal;
}

void ComposeBackground(MenuCells& cells) {
  for (size_t i = 0; i < cells.size(); i += 2) {
    cells[i] = ' ';
    cells[i + 1] = menu_attr::kNormal;
  }
}

void ComposeStatusLine(MenuCells& cells, const AppState& state) {
  const uint8_t attr = menu_attr::kInverse;
  PutMenuText(cells, kStatusRow, 1, std::string(kColumns, ' '), attr);
  PutMenuText(cells, kStatusRow, kStatusCaptionColumn, kCaption, attr);
  if (state.ExponentDisplay) PutCell(cells, kStatusRow, kExponentColumn, kEpsilon, attr);
  if (state.BeepAfterCalc) PutCell(cells, kStatusRow, kBeepColumn, kOmega, attr);
  PutCell(cells, kStatusRow, kDriveColumn, static_cast<uint8_t>(state.DefaultDrive), attr);
  PutCell(cells, kStatusRow, kDriveColumn + 1, ':', attr);
  const struct {
    bool present;
    char letter;
  } flags[] = {
      {state.PointsMissing == 0, 'P'},
      {state.FunctionMissing == 0, 'F'},
      {state.CoefficientsMissing == 0, 'C'},
      {state.FitState == 0, 'D'},
  };
  int column = kFlagsColumn;
  for (const auto& flag : flags)
    if (flag.present) PutCell(cells, kStatusRow, column++, static_cast<uint8_t>(flag.letter), attr);
}

void ComposeBar(MenuCells& cells, const MenuBar& bar) {
  PutMenuText(cells, kBarRow, 1, std::string(kColumns, ' '), menu_attr::kInverse);
  PutMenuText(cells, kBarRow, 1, bar.BarText, menu_attr::kInverse);
}

void ComposeBase(MenuCells& cells, const MenuBar& bar, const AppState& state) {
  ComposeBackground(cells);
  ComposeStatusLine(cells, state);
  ComposeBar(cells, bar);
}

void HighlightTitle(MenuCells& cells, int menu) {
  // FICHIERS starts at the screen's edge: its highlight is moved one column in.
  const int first = menu == 1 ? 2 : kTitleWidth * (menu - 1) + 1;
  for (int c = first; c < first + kTitleWidth; ++c)
    SetMenuAttr(cells, kBarRow, c, menu_attr::kNormal);
}

void DrawFrame(MenuCells& cells, int row, int column, int width, int height, int style) {
  const FrameGlyphs& g = (style == 2 || style == 12) ? kSingleFrame : kDoubleFrame;
  const uint8_t attr = style >= 10 ? menu_attr::kInverse : menu_attr::kNormal;
  const int right = column + width - 1;
  const int bottom = row + height - 1;
  for (int c = column + 1; c < right; ++c) {
    PutCell(cells, row, c, g.horizontal, attr);
    PutCell(cells, bottom, c, g.horizontal, attr);
  }
  for (int r = row + 1; r < bottom; ++r) {
    PutCell(cells, r, column, g.vertical, attr);
    PutCell(cells, r, right, g.vertical, attr);
  }
  PutCell(cells, row, column, g.top_left, attr);
  PutCell(cells, row, right, g.top_right, attr);
  PutCell(cells, bottom, column, g.bottom_left, attr);
  PutCell(cells, bottom, right, g.bottom_right, attr);
}

void DrawMenu(MenuCells& cells, const MenuDef& menu) {
  DrawFrame(cells, menu.TopRow, menu.LeftColumn + 1, menu.TextWidth + 2, menu.ItemCount + 2,
            menu.BoxStyle);
  for (int i = 1; i <= menu.ItemCount; ++i) {
    std::string_view text = menu.ItemText[i];
    PutMenuText(cells, menu.TopRow + i, menu.LeftColumn + 2, text.substr(0, menu.TextWidth),
                menu_attr::kNormal);
  }
}

void HighlightItem(MenuCells& cells, const MenuDef& menu, int row) {
  for (int c = 0; c < menu.TextWidth; ++c)
    SetMenuAttr(cells, row, menu.LeftColumn + 2 + c, menu_attr::kInverse);
}

void ComposeBusyBanner(MenuCells& cells) {
  PutMenuText(cells, kBusyRow, 1, std::string(kColumns, ' '), menu_attr::kInverse);
  PutMenuText(cells, kBusyRow, kBusyColumn, kBusyText, menu_attr::kBusyText);
}

}  // namespace korvelan

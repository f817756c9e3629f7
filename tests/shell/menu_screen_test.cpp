// The menu model and the composition of the menu screen in its cell buffer.

#include <gtest/gtest.h>

#include <string>

#include "platform/Cp437.h"
#include "shell/MenuModel.h"
#include "shell/MenuScreen.h"
#include "state/AppState.h"
#include "ui/Feedback.h"

namespace korvelan {
namespace {

// Row and first are one-based. The cells hold one CP437 byte per character and the result is
// UTF-8, so accents and frame characters take several bytes: compare whole strings, not lengths or
// offsets.
std::string RowText(const MenuCells& cells, int row, int first, int count) {
  std::string cp;
  for (int c = first; c < first + count; ++c) cp += static_cast<char>(MenuChar(cells, row, c));
  return Cp437ToUtf8(cp);
}

TEST(MenuModelTest, MenusHaveTheirPlacesAndItemTextsAreAtLeastTheirWidth) {
  const MenuBar bar = MakeMenuModel(false, false);
  struct Place {
    int menu, top, left, width, items, parent;
  };
  // The width is that of the inside, without the frame. Menu 3 has left 26 and width 25, so its
  // frame stands in columns 27 and 53. The parent is the code of the item that opens a submenu, 0
  // for the menus of the bar.
  const Place places[] = {{1, 2, 1, 36, 9, 0},   {2, 2, 11, 36, 7, 0}, {3, 2, 26, 25, 3, 0},
                          {4, 2, 30, 38, 4, 0},  {5, 2, 40, 34, 4, 0}, {6, 8, 40, 25, 3, 206},
                          {7, 6, 43, 19, 2, 204}};
  for (const Place& p : places) {
    const MenuDef& m = bar[p.menu];
    EXPECT_EQ(m.TopRow, p.top) << p.menu;
    EXPECT_EQ(m.LeftColumn, p.left) << p.menu;
    EXPECT_EQ(m.TextWidth, p.width) << p.menu;
    EXPECT_EQ(m.ItemCount, p.items) << p.menu;
    EXPECT_EQ(m.ParentCode, p.parent) << p.menu;
    EXPECT_EQ(m.BoxStyle, 1);
    for (int i = 1; i <= m.ItemCount; ++i)
      EXPECT_GE(static_cast<int>(m.ItemText[i].size()), m.TextWidth) << p.menu * 100 + i;
  }
  // The bar text is four short of the 80 columns; the screen fills the rest with blanks.
  EXPECT_EQ(bar.BarText.size(), 76u);
}

TEST(MenuModelTest, ItemTextsAreTheProgramsOwn) {
  const MenuBar bar = MakeMenuModel(false, false);
  struct Item {
    int code;
    std::string utf8;
  };
  // The blanks belong to the texts: they centre the words and fill the highlighted width.
  const Item items[] = {
      {101, " ENTRER/CHARGER LA TABLE DE POINTS  "},
      {109, "           FIN DE KORVELAN          "},
      {204, " CALCUL DES COEFFICIENTS DEMANDES   "},
      {302, "        y\"=f(x,y)         "},
      {403, "      Calcul de la dérivée de f       "},
      {502, "       Installer le lecteur        "},
      {603, "Fichier BitMap Horizontal"},
      {701, "  Moindres Carrés  "},
      {702, " Levenberg-Maquart "},
  };
  // Menus and items are both counted from 1, so 204 is bar[2].ItemText[4].
  for (const Item& item : items)
    EXPECT_EQ(Cp437ToUtf8(bar[item.code / 100].ItemText[item.code % 100]), item.utf8);
}

TEST(MenuModelTest, TheSettingItemsNameWhatChoosingThemSwitchesTo) {
  struct Case {
    bool beep, exponent;
    std::string item3, item4;
  };
  const Case cases[] = {
      {false, false, "       Beep après le calcul       ", "  Affichage des réels en Exposant "},
      {true, true, "     Pas de Beep après calcul     ", "  Affichage des réels en Glissant "},
  };
  // The model is built from the settings each time, so a menu made before a change still has the
  // old text.
  for (const Case& c : cases) {
    const MenuBar bar = MakeMenuModel(c.beep, c.exponent);
    EXPECT_EQ(Cp437ToUtf8(bar[5].ItemText[3]), c.item3);
    EXPECT_EQ(Cp437ToUtf8(bar[5].ItemText[4]), c.item4);
  }
}

TEST(MenuModelTest, ItemCodesAreThoseOfExistingItems) {
  for (int code : {101, 109, 201, 207, 303, 404, 504, 603, 702}) EXPECT_TRUE(IsMenuItemCode(code));
  // These sit just outside the valid ranges: 100 has item 0, 110 follows the nine items of menu 1,
  // and 801 names a menu that does not exist.
  for (int code : {0, 100, 110, 208, 304, 505, 604, 703, 801}) EXPECT_FALSE(IsMenuItemCode(code));
}

TEST(MenuScreenTest, TheStatusLineShowsTheSettingsTheDriveAndWhatIsAvailable) {
  struct Case {
    bool exponent, beep;
    char drive;
    int16_t points, function, coefficients, fit;
    std::string tail;  // columns 71..80
  };
  // The four numbers are inverted flags: 0 means available and shows the letter. The letters close
  // up to the left without gaps, so points and a fit alone give "PD" in columns 77 and 78, not a D
  // in a fixed place.
  const Case cases[] = {
      {false, false, 'C', 1, 1, 1, 1, "   C:     "},
      {true, true, 'A', 0, 0, 0, 1, "εΩ A: PFC "},
      {false, true, 'E', 1, 0, 0, 0, " Ω E: FCD "},
      {true, false, 'B', 0, 1, 1, 0, "ε  B: PD  "},
  };
  for (const Case& c : cases) {
    AppState state;
    state.ExponentDisplay = c.exponent;
    state.BeepAfterCalc = c.beep;
    state.DefaultDrive = c.drive;
    state.PointsMissing = c.points;
    state.FunctionMissing = c.function;
    state.CoefficientsMissing = c.coefficients;
    state.FitState = c.fit;
    MenuCells cells{};
    // The background comes first because it fills the cells with blanks; a zeroed cell is not a
    // blank and would not match the expected text.
    ComposeBackground(cells);
    ComposeStatusLine(cells, state);
    EXPECT_EQ(RowText(cells, 25, 71, 10), c.tail);
    EXPECT_EQ(RowText(cells, 25, 21, 36), Cp437ToUtf8(StatusCaption()));
    for (int col = 1; col <= 80; ++col) EXPECT_EQ(MenuAttr(cells, 25, col), 0x70);
  }
  // One byte per CP437 character, so this is also the width in columns that is read from column 21
  // above.
  EXPECT_EQ(StatusCaption().size(), 36u);
}

TEST(MenuScreenTest, TheBarIsInverseAndAnOpenTitleIsHighlighted) {
  const MenuBar bar = MakeMenuModel(false, false);
  AppState state;
  MenuCells cells{};
  ComposeBase(cells, bar, state);
  EXPECT_EQ(RowText(cells, 1, 1, 80), std::string(kBarText) + "    ");
  EXPECT_EQ(MenuAttr(cells, 2, 1), 0x07);
  EXPECT_EQ(MenuChar(cells, 12, 40), ' ');

  struct Case {
    int menu, first;
  };
  for (const Case& c : {Case{1, 2}, Case{2, 16}, Case{5, 61}}) {
    // Each case lights its own copy. The highlights of menus 1 and 2 cover columns 2 to 16 and 16
    // to 30, so a shared buffer would show the earlier title as lit too.
    MenuCells lit = cells;
    HighlightTitle(lit, c.menu);
    for (int col = 1; col <= 80; ++col) {
      // All 80 columns are checked, so a highlight that runs one cell too far on either side
      // fails. For menu 5 the lit columns are 61 to 75.
      const bool in_title = col >= c.first && col < c.first + 15;
      EXPECT_EQ(MenuAttr(lit, 1, col), in_title ? 0x07 : 0x70) << c.menu << " " << col;
    }
  }
}

TEST(MenuScreenTest, FramesComeInFourStyles) {
  struct Case {
    int style;
    uint8_t corner, horizontal, vertical, attr;
  };
  // The units digit picks the double (1) or single (2) line, and adding 10 swaps the attribute
  // from 0x07 to 0x70.
  const Case cases[] = {{1, 0xC9, 0xCD, 0xBA, 0x07},
                        {11, 0xC9, 0xCD, 0xBA, 0x70},
                        {2, 0xDA, 0xC4, 0xB3, 0x07},
                        {12, 0xDA, 0xC4, 0xB3, 0x70}};
  for (const Case& c : cases) {
    MenuCells cells{};
    ComposeBackground(cells);
    // Arguments are row, column, width, height and style, with the border included in the size:
    // columns 10 to 15 and rows 3 to 6.
    DrawFrame(cells, 3, 10, 6, 4, c.style);
    EXPECT_EQ(MenuChar(cells, 3, 10), c.corner) << c.style;
    EXPECT_EQ(MenuChar(cells, 3, 11), c.horizontal);
    EXPECT_EQ(MenuChar(cells, 6, 14), c.horizontal);
    EXPECT_EQ(MenuChar(cells, 4, 10), c.vertical);
    EXPECT_EQ(MenuChar(cells, 5, 15), c.vertical);
    EXPECT_EQ(MenuAttr(cells, 6, 15), c.attr);
    EXPECT_EQ(MenuChar(cells, 4, 11), ' ');  // the inside is left alone
    EXPECT_EQ(MenuChar(cells, 3, 16), ' ');  // nothing beyond the width
    EXPECT_EQ(MenuChar(cells, 7, 10), ' ');  // nor below the height
  }
  // The first loop looks at the upper left corner only; the other three are checked here for the
  // double line.
  MenuCells cells{};
  DrawFrame(cells, 3, 10, 6, 4, 1);
  EXPECT_EQ(MenuChar(cells, 3, 15), 0xBB);
  EXPECT_EQ(MenuChar(cells, 6, 10), 0xC8);
  EXPECT_EQ(MenuChar(cells, 6, 15), 0xBC);
}

TEST(MenuScreenTest, AMenuIsDrawnAtItsPlaceAndItsHighlightCoversTheWidth) {
  const MenuBar bar = MakeMenuModel(false, false);
  MenuCells cells{};
  ComposeBackground(cells);
  const MenuDef& menu = bar[3];  // EQUA. DIFF.: texts one character wider than the menu
  DrawMenu(cells, menu);
  // The highlight takes a screen row, not an item number: TopRow + 2 is row 4, the second item.
  HighlightItem(cells, menu, menu.TopRow + 2);
  EXPECT_EQ(MenuChar(cells, 2, 27), 0xC9);
  EXPECT_EQ(MenuChar(cells, 2, 53), 0xBB);
  EXPECT_EQ(MenuChar(cells, 6, 27), 0xC8);
  // The extra last character of the text must be cut at the menu width, or it would replace the
  // right border in column 53.
  EXPECT_EQ(RowText(cells, 3, 27, 27), "║        y'=f(x,y)        ║");
  EXPECT_EQ(RowText(cells, 5, 28, 25), " Equation du nieme ordre ");
  for (int col = 28; col < 53; ++col) {
    EXPECT_EQ(MenuAttr(cells, 4, col), 0x70);
    EXPECT_EQ(MenuAttr(cells, 3, col), 0x07);
  }
  // The highlight stops at the inside columns 28 to 52, so the border cells keep their normal
  // attribute.
  EXPECT_EQ(MenuAttr(cells, 4, 27), 0x07);
  EXPECT_EQ(MenuAttr(cells, 4, 53), 0x07);
}

TEST(MenuScreenTest, TheBusyBannerFillsRow23) {
  MenuCells cells{};
  ComposeBackground(cells);
  ComposeBusyBanner(cells);
  // The text is 39 characters long, so 21 blanks before it and 20 after it fill the 80 columns.
  EXPECT_EQ(
      RowText(cells, 23, 1, 80),
      std::string(21, ' ') + "OPERATION EN COURS - VEUILLEZ PATIENTER" + std::string(20, ' '));
  EXPECT_EQ(MenuAttr(cells, 23, 1), 0x70);
  EXPECT_EQ(MenuAttr(cells, 23, 21), 0x70);
  // The text takes columns 22 to 60 and has its own attribute, and the cells on both sides are
  // checked to fix its edges.
  EXPECT_EQ(MenuAttr(cells, 23, 22), 0xF0);
  EXPECT_EQ(MenuAttr(cells, 23, 60), 0xF0);
  EXPECT_EQ(MenuAttr(cells, 23, 61), 0x70);
  // The row above keeps the background attribute, so the banner is one row high at the top.
  EXPECT_EQ(MenuAttr(cells, 22, 1), 0x07);
}

}  // namespace
}  // namespace korvelan

#pragma once
// The menu bar of the main screen: five menus on the bar and two submenus
// (graphic output under 206, fitting method under 204), with their places,
// frames and item texts. A MenuCode is menu number x 100 + item number.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace korvelan {

inline constexpr int kMenuCount = 7;
inline constexpr int kBarMenuCount = 5;
inline constexpr int kTitleWidth = 15;
inline constexpr int kMaxMenuItems = 11;

// The bar line: menu m's title is the 15 characters from 15(m-1)+1.
inline constexpr std::string_view kBarText =
    "    FICHIERS    APPROXIMATION    EQUA. DIFF.  CALCULS SUR F   INSTALLATION  ";

struct MenuDef {
  int TopRow = 0;      // 1-based row of the top frame line
  int LeftColumn = 0;  // the frame's left edge is at LeftColumn + 1
  int BoxStyle = 1;    // 1, 2, 11 or 12 (see DrawBox)
  int TextWidth = 0;   // characters of each item shown
  int ItemCount = 0;
  int16_t ParentCode = 0;  // 0 for a bar menu, else the MenuCode that opens it
  std::array<std::string, kMaxMenuItems + 1> ItemText;  // 1-based, CP437
};

struct MenuBar {
  std::string_view BarText = kBarText;
  int TitleWidth = kTitleWidth;
  int BarMenuCount = kBarMenuCount;
  std::array<MenuDef, kMenuCount + 1> Menus;  // 1-based

  const MenuDef& operator[](int menu) const { return Menus[menu]; }
};

// The model for the given settings: items 503 and 504 name the setting that
// choosing them switches to.
MenuBar MakeMenuModel(bool beep_after_calc, bool exponent_display);

// The model the menu loop draws; BuildMenuModel rebuilds it from the
// settings in AppState (after 503 and 504 change them).
const MenuBar& TheMenuBar();
void BuildMenuModel();

// True for the codes of existing items (101..109, ..., 701..702).
bool IsMenuItemCode(int code);

}  // namespace korvelan

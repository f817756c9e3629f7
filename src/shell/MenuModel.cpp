/*
 * Builds the menu bar from constant tables of places and texts, plus two texts chosen by the
 * settings. The loop, the drawing code and the menu step share one static model, reached through
 * TheMenuBar. BuildMenuModel replaces its contents from AppState, so it must run again after a
 * setting changes or the menu keeps showing the old choice.
 */
#include "shell/MenuModel.h"

#include "platform/Cp437.h"
#include "state/AppState.h"

namespace korvelan {

namespace {

// The item count also bounds IsMenuItemCode, so a new item needs both a text and a higher count. A
// nonzero parent code makes the menu a submenu: 206 on menu 6 is how the menu step knows that item
// 6 of menu 2 opens it.
struct MenuPlace {
  int top_row, left_column, text_width, item_count;
  int16_t parent_code;
};

// Menus 1..7: FICHIERS, APPROXIMATION, EQUA. DIFF., CALCULS SUR F,
// INSTALLATION, graphic output, fitting method.
constexpr MenuPlace kMenuPlaces[kMenuCount + 1] = {
    {0, 0, 0, 0, 0},   {2, 1, 36, 9, 0},  {2, 11, 36, 7, 0},   {2, 26, 25, 3, 0},
    {2, 30, 38, 4, 0}, {2, 40, 34, 4, 0}, {8, 40, 25, 3, 206}, {6, 43, 19, 2, 204},
};

struct ItemText {
  int code;
  std::string_view text;
};

// Only the first TextWidth characters of a text are shown: the menu 3 texts
// and 502 are one character longer than their menu and lose a blank.
constexpr ItemText kItemTexts[] = {
    {101, " ENTRER/CHARGER LA TABLE DE POINTS  "_cp},
    {102, "    CHARGER LES COEFFICIENTS DE F   "_cp},
    {103, "    SAUVER LES COEFFICIENTS DE F    "_cp},
    {104, "    CHARGER F ET SES COEFFICIENTS   "_cp},
    {105, "    SAUVER F ET SES COEFFICIENTS    "_cp},
    {106, "      CHARGER UNE APPLICATION       "_cp},
    {107, "        SAUVER L'APPLICATION        "_cp},
    {108, "        RAZ DE L'APPLICATION        "_cp},
    {109, "           FIN DE KORVELAN          "_cp},
    {201, "         ENTRER LA FONCTION         "_cp},
    {202, "  ENTRER/MODIFIER LES COEFFICIENTS  "_cp},
    {203, " ENTRER/CHARGER LA TABLE DE POINTS  "_cp},
    {204, " CALCUL DES COEFFICIENTS DEMANDES   "_cp},
    {205, "            RESULTATS               "_cp},
    {206, "      IMPRESSION GRAPHIQUE          "_cp},
    {207, "             LISSAGE                "_cp},
    {301, "        y'=f(x,y)         "_cp},
    {302, "        y\"=f(x,y)         "_cp},
    {303, " Equation du nieme ordre  "_cp},
    {401, "           Calcul de f(x)             "_cp},
    {402, "         Resolution de Y=f(x)         "_cp},
    {403, "      Calcul de la dérivée de f       "_cp},
    {404, " Calcul de l'integrale de f (Simpson) "_cp},
    {501, "       Aide -Mode d'emploi        "_cp},
    {502, "       Installer le lecteur        "_cp},
    {601, "        Imprimante       "_cp},
    {602, " Fichier BitMap Vertical "_cp},
    {603, "Fichier BitMap Horizontal"_cp},
    {701, "  Moindres Carrés  "_cp},
    {702, " Levenberg-Maquart "_cp},
};

// Items 503 and 504 change with the settings they switch.
constexpr std::string_view kBeepOffText = "     Pas de Beep après calcul     "_cp;
constexpr std::string_view kBeepOnText = "       Beep après le calcul       "_cp;
constexpr std::string_view kFixedDisplayText = "  Affichage des réels en Glissant "_cp;
constexpr std::string_view kExponentDisplayText = "  Affichage des réels en Exposant "_cp;

// Starts with both settings off, so a model exists even before the first BuildMenuModel.
MenuBar& MutableMenuBar() {
  static MenuBar bar = MakeMenuModel(false, false);
  return bar;
}

}  // namespace

MenuBar MakeMenuModel(bool beep_after_calc, bool exponent_display) {
  MenuBar bar;
  // Entry 0 stays at its defaults because menus count from 1.
  for (int m = 1; m <= kMenuCount; ++m) {
    const MenuPlace& place = kMenuPlaces[m];
    MenuDef& menu = bar.Menus[m];
    menu.TopRow = place.top_row;
    menu.LeftColumn = place.left_column;
    menu.BoxStyle = 1;
    menu.TextWidth = place.text_width;
    menu.ItemCount = place.item_count;
    menu.ParentCode = place.parent_code;
  }
  // The code gives both indexes: 206 goes to menu 206 / 100 = 2, item 206 % 100 = 6.
  for (const ItemText& item : kItemTexts)
    bar.Menus[item.code / 100].ItemText[item.code % 100] = std::string(item.text);
  // The texts name the result of choosing the item, not the present state: with the beep on, 503
  // offers "Pas de Beep".
  bar.Menus[5].ItemText[3] = std::string(beep_after_calc ? kBeepOffText : kBeepOnText);
  bar.Menus[5].ItemText[4] =
      std::string(exponent_display ? kFixedDisplayText : kExponentDisplayText);
  return bar;
}

const MenuBar& TheMenuBar() {
  return MutableMenuBar();
}

// Assigns into the same object, so references from TheMenuBar stay valid and see the new texts;
// views into the old item strings do not survive.
void BuildMenuModel() {
  MutableMenuBar() = MakeMenuModel(App().BeepAfterCalc, App().ExponentDisplay);
}

// Follows the menu places, not the dispatch table: 204 and 206 are true although they only open
// submenus. 110 is false because menu 1 has 9 items, and 100 is false because items start at 1.
bool IsMenuItemCode(int code) {
  const int menu = code / 100;
  const int item = code % 100;
  return menu >= 1 && menu <= kMenuCount && item >= 1 && item <= kMenuPlaces[menu].item_count;
}

}  // namespace korvelan

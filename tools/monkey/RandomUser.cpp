#include "RandomUser.h"

#include <string_view>

namespace korvelan::monkey {

namespace {

// Keys by weight: a key that appears twice comes twice as often.
constexpr std::string_view kKeys[] = {
    "Enter", "Enter", "Enter", "Enter", "Esc",  "Esc",  "Tab",  "Tab",       "Tab",
    "Up",    "Up",    "Down",  "Down",  "Down", "Left", "Left", "Right",     "Right",
    "PgUp",  "PgDn",  "Home",  "End",   "Ins",  "Del",  "F3",   "Backspace", "Shift+Tab",
    "F1",    "F2",    "F4",    "F5",    "F6",   "F7",   "F8",   "F9",        "F10",
};

// Characters of numbers, formulas, answers and file names.
constexpr std::string_view kCharacters = "0123456789.-+EeXxYZABCDEFabcf*/^() ,ONonS$:\\*?";

constexpr std::string_view kNumbers[] = {
    "0",
    "1",
    "2",
    "-1",
    "2.5",
    "0.001",
    "1E10",
    "-3E-5",
    "7",
    "1.7014118E38",
    "-1.7014118E38",
    "1.701412E+38",
    "1E38",
    "2.9387E-39",
    "1E-39",
    "99999",
    "999999.5",
    "32767",
    "-32768",
    "40000",
    "98",
    "500",
    "1E36",
    "12,5",
    ".5",
    "5.",
    "3",
    "10",
    "-80",
    "80.5",
    "$FFFF",
    "0.0001",
    "1E-5",
    "4",
    "20",
    "100",
};

constexpr std::string_view kFormulas[] = {
    "A*X+B",      "A*EXP(B*X)",
    "SIN(A*X)+B", "A/X",
    "LN(A*X)",    "A*X^B",
    "SQRT(A-X)",  "A+B*X+C*X*X",
    "1/(A-X)",    "EXP(EXP(A*X))",
    "FACT(A*X)",  "X",
    "Y",          "-Y",
    "Z+Y",        "0",
    "-A",         "A+B*X+C*X^2+D*X^3+E*X^4+F*X^5",
    "TAN(A*X)",   "ATANH(A*X)",
    "ACOS(A*X)",  "A*X/0",
    "(((A*X)))",  "X^X",
    "10^(A*X)",   "A*COSH(B*X)",
    "A*X+B+",     "1E38*A*X",
    "A*X*1E30*X", "SIGN(X-A)*B",
};

constexpr std::string_view kFileNames[] = {
    "ESSAI",     "essai.dat", "b:essai.dat", "B:ESSAI.COE", "\\X.DAT",        "..",
    "C:\\..\\X", "A:X",       "*.*",         "NUL",         "TROPLONGNOMDAT", "b:\\",
    "C:",        "X.",        "ESSAI.FON",   "ESSAI.GEN",   "ESSAI.COE",      "IMAGE.BMP",
};

// Every command of the menus but "FIN DE KORVELAN": bar menu, item, and the
// item of the submenu it opens (0 for none).
struct MenuCommand {
  int menu, item, subitem;
};
constexpr MenuCommand kCommands[] = {
    {1, 1, 0}, {1, 2, 0}, {1, 3, 0}, {1, 4, 0}, {1, 5, 0}, {1, 6, 0}, {1, 7, 0}, {1, 8, 0},
    {2, 1, 0}, {2, 2, 0}, {2, 3, 0}, {2, 4, 1}, {2, 4, 2}, {2, 5, 0}, {2, 5, 0}, {2, 6, 1},
    {2, 6, 2}, {2, 6, 3}, {2, 7, 0}, {3, 1, 0}, {3, 2, 0}, {3, 3, 0}, {4, 1, 0}, {4, 2, 0},
    {4, 3, 0}, {4, 4, 0}, {5, 1, 0}, {5, 2, 0}, {5, 3, 0}, {5, 4, 0},
};

}  // namespace

uint64_t RandomUser::Next() {
  // splitmix64: the same seed gives the same user on every machine.
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

bool EndItemOnRow(const TextScreen& screen, int row) {
  return ScreenLine(screen, row).find("FIN DE KORVELAN") != std::string::npos;
}

bool EndItemHighlighted(const TextScreen& screen) {
  for (int row = 1; row <= TextScreen::kRows; ++row) {
    const std::string line = ScreenLine(screen, row);
    const size_t at = line.find("FIN DE KORVELAN");
    if (at != std::string::npos && screen.Attr(row - 1, static_cast<int>(at)) == 0x70) return true;
  }
  return false;
}

void RandomUser::TypeLine(HeadlessFrontend& fe, const std::string& text) {
  fe.Type(text).Key("Enter");
  last_ = "type \"" + text + "\" Enter";
}

void RandomUser::Click(HeadlessFrontend& fe, Machine& machine) {
  const int roll = Below(10);
  const int button = roll < 7 ? 1 : (roll < 9 ? 2 : 3);
  if (machine.graph().Active()) {
    const int x = Below(640), y = Below(480);
    fe.ClickPixel(x, y, button);
    last_ = "click pixel " + std::to_string(x) + "," + std::to_string(y);
  } else {
    const int column = 1 + Below(80);
    int row = 1 + Below(25);
    if (button == 1 && EndItemOnRow(machine.text(), row) && !OneIn(30)) row = 1 + Below(8);
    fe.ClickCell(column, row, button);
    last_ = "click cell " + std::to_string(column) + "," + std::to_string(row);
  }
  last_ += " button " + std::to_string(button);
}

// A button held down over a few positions (the scroll arrows repeat, a zoom
// frame is drawn), then released.
void RandomUser::Hold(HeadlessFrontend& fe, Machine& machine) {
  const bool graphics = machine.graph().Active();
  auto move = [&] {
    if (graphics)
      fe.MousePixel(Below(640), Below(480));
    else
      fe.MouseCell(1 + Below(80), 1 + Below(25));
  };
  move();
  fe.Press(1);
  for (int i = Below(4); i > 0; --i) move();
  fe.Wait(Below(600));
  fe.Release(1);
  last_ = "hold the left button";
}

// From wherever the program is to a command: a few Esc, a bar menu, an item.
void RandomUser::MenuWalk(HeadlessFrontend& fe) {
  for (int i = Below(3); i > 0; --i) fe.Key("Esc");
  fe.Key("Down");  // opens the current bar menu when none is open
  const int across = Below(6);
  for (int i = 0; i < across; ++i) fe.Key("Right");
  const int down = Below(8);
  for (int i = 0; i < down; ++i) fe.Key("Down");
  fe.Key("Enter");
  last_ = "menu walk right " + std::to_string(across) + " down " + std::to_string(down);
}

bool ScreenShows(const TextScreen& screen, std::string_view text) {
  for (int row = 1; row <= TextScreen::kRows; ++row)
    if (ScreenLine(screen, row).find(text) != std::string::npos) return true;
  return false;
}

// A user who wants out of the screen in front of him, as he reads it.
void RandomUser::Leave(HeadlessFrontend& fe, Machine& machine) {
  const TextScreen& screen = machine.text();
  if (ScreenShows(screen, "O/N")) {
    fe.Type("N");
    last_ = "leave: N";
  } else if (ScreenShows(screen, "MODIFICATION DE LA TABLE DE POINTS")) {
    fe.Key("F3").Type("1").Key("Enter").Key("F3").Type("1").Key("Esc");
    last_ = "leave: F3 1 Enter F3 1 Esc";
  } else if (ScreenShows(screen, "MODIFICATION DE LA FONCTION")) {
    for (int i = 0; i < 100; ++i) fe.Key("Left");
    for (int i = 0; i < 105; ++i) fe.Key("Del");
    fe.Type("A*X+B").Key("Enter");
    last_ = "leave: wipe the formula, A*X+B Enter";
  } else if (ScreenShows(screen, "FICHIERS    APPROXIMATION")) {
    fe.Key("Esc");
    last_ = "leave: Esc";
  } else {
    // The prompts of a calculation taken as they are, then No to another.
    fe.Key("Enter").Key("Enter").Type("N");
    last_ = "leave: Enter Enter N";
  }
}

// A command chosen on purpose: out of what runs, a click on the bar title,
// then the item (and the submenu's item) by keys.
void RandomUser::Command(HeadlessFrontend& fe) {
  const MenuCommand& c = Pick(kCommands);
  fe.Key("Esc").Key("Esc");
  fe.ClickCell(15 * (c.menu - 1) + 5, 1);
  for (int i = 1; i < c.item; ++i) fe.Key("Down");
  fe.Key("Enter");
  if (c.subitem > 0) {
    for (int i = 1; i < c.subitem; ++i) fe.Key("Down");
    fe.Key("Enter");
  }
  last_ = "command " + std::to_string(c.menu * 100 + c.item);
  if (c.subitem > 0) last_ += " item " + std::to_string(c.subitem);
}

void RandomUser::Act(HeadlessFrontend& fe, Machine& machine) {
  if (OneIn(4000)) {
    fe.Key("Alt+F4");
    last_ = "Alt+F4";
    return;
  }
  if (OneIn(8000)) {
    fe.RequestShutdown();
    last_ = "request to end (signal)";
    return;
  }
  const int roll = Below(1000);
  if (roll < 260) {
    std::string_view key = Pick(kKeys);
    if (key == "Enter" && EndItemHighlighted(machine.text()) && !OneIn(30)) key = "Up";
    fe.Key(key);
    last_ = "key " + std::string(key);
  } else if (roll < 420) {
    const char c = kCharacters[static_cast<size_t>(Below(static_cast<int>(kCharacters.size())))];
    fe.Type(std::string(1, c));
    last_ = std::string("char '") + c + "'";
  } else if (roll < 500) {
    const char c = static_cast<char>(0x20 + Below(0x5F));
    fe.Type(std::string(1, c));
    last_ = std::string("char '") + c + "'";
  } else if (roll < 560) {
    TypeLine(fe, std::string(Pick(kNumbers)));
  } else if (roll < 590) {
    // Half the time over an emptied line, so an editor whose text does not
    // compile can be left.
    const bool wipe = OneIn(2);
    if (wipe) {
      for (int i = 0; i < 100; ++i) fe.Key("Left");
      for (int i = 0; i < 105; ++i) fe.Key("Del");
    }
    TypeLine(fe, std::string(Pick(kFormulas)));
    if (wipe) last_ = "wipe the line, " + last_;
  } else if (roll < 610) {
    TypeLine(fe, std::string(Pick(kFileNames)));
  } else if (roll < 680) {
    Command(fe);
  } else if (roll < 760) {
    Click(fe, machine);
  } else if (roll < 785) {
    Hold(fe, machine);
  } else if (roll < 810) {
    fe.MouseCell(1 + Below(80), 1 + Below(25));
    last_ = "mouse move";
  } else if (roll < 830) {
    std::string two;
    for (int i = 0; i < 2; ++i)
      two += kCharacters[static_cast<size_t>(Below(static_cast<int>(kCharacters.size())))];
    fe.Burst(two);
    last_ = "two keys at once \"" + two + "\"";
  } else if (roll < 840) {
    const int kind = Below(3);
    if (kind == 0) fe.Bytes({0});
    if (kind == 1) fe.Bytes({0, static_cast<uint8_t>(Below(256))});
    if (kind == 2) fe.Bytes({static_cast<uint8_t>(0x7E + Below(0x82))});
    last_ = "odd bytes";
  } else if (roll < 860) {
    const int ms = Below(2500);
    fe.Wait(ms);
    last_ = "wait " + std::to_string(ms) + " ms";
  } else if (roll < 880) {
    const std::string key = std::string("Alt+") + static_cast<char>('A' + Below(26));
    fe.Key(key);
    last_ = "key " + key;
  } else if (roll < 890) {
    const std::string key = std::string("Ctrl+") + static_cast<char>('A' + Below(26));
    fe.Key(key);
    last_ = "key " + key;
  } else if (roll < 970) {
    Leave(fe, machine);
  } else {
    MenuWalk(fe);
  }
}

}  // namespace korvelan::monkey

#pragma once
// The small menu on the right of the graph: seven commands, one letter each.

#include <string_view>

namespace korvelan {

class Graph;

inline constexpr int kGraphMenuItems = 7;
inline constexpr std::string_view kGraphMenuLetters = "NZEVHPF";
inline constexpr std::string_view kGraphMenuLabels[kGraphMenuItems] = {
    "NORM.", "ZOOM ", " ECH.", "BMP.V", "BMP.H", "IMPR.", " FIN "};

// Shows the menu over the graph with " FIN " highlighted and returns the
// chosen letter: a command letter at once, Enter or a left click on the menu
// the highlighted item, a right click or any other key F. Up and Down, or
// the pointer over an item, move the highlight; a left click beside the menu
// chooses nothing. The graph under the menu is put back.
char GraphMenu();

// The item (1..7) whose line holds screen pixel (x, y) inside the menu's
// frame (the margins above the first and below the last belong to them),
// 0 outside the frame.
int GraphMenuItemAt(const Graph& graph, int x, int y);
// The pixel at the middle of item `item`'s line.
void GraphMenuItemCentre(const Graph& graph, int item, int& x, int& y);

// The item (1..7) a key moves the highlight to from `current`: Up and Down
// stop at the ends, other keys leave it.
int GraphMenuMove(int current, unsigned char key);

}  // namespace korvelan

#pragma once
// The small menu on the right of the graph: seven commands, one letter each.

#include <string_view>

namespace korvelan {

inline constexpr int kGraphMenuItems = 7;
inline constexpr std::string_view kGraphMenuLetters = "NZEVHPF";
inline constexpr std::string_view kGraphMenuLabels[kGraphMenuItems] = {
    "NORM.", "ZOOM ", " ECH.", "BMP.V", "BMP.H", "IMPR.", " FIN "};

// Shows the menu over the graph with " FIN " highlighted and returns the
// chosen letter: a command letter at once, Enter or a left click the
// highlighted item, a right click or any other key F. Up and Down (or the
// mouse's row) move the highlight. The graph under the menu is put back.
char GraphMenu();

// The item (1..7) a key moves the highlight to from `current`: Up and Down
// stop at the ends, other keys leave it.
int GraphMenuMove(int current, unsigned char key);

}  // namespace korvelan

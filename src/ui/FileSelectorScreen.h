#pragma once
// The file selector's screen, composed in the ShadowScreen: the frame drawn
// once, then the name field, the path line and the two lists drawn from the
// view after every step.

#include <cstdint>
#include <string_view>

#include "ui/FileSelectorView.h"

namespace korvelan {

// The title, the two boxes and the buttons (after ClearShadow).
void DrawSelectorFrame(std::string_view title);
// The 12 cells of the name field.
void ShowNameField(const SelectorView& view);
// Row 3 from column 30: the current directory and the pattern.
void ShowPathLine(const SelectorView& view);
// 19 entries of each list from its first index, the highlights, and the
// scroll borders with their arrows.
void ShowLists(const SelectorView& view, uint8_t list_attr);
// The hardware cursor on the focused element.
void PlaceSelectorCursor(const SelectorView& view);

}  // namespace korvelan

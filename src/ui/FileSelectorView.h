#pragma once
// The file selector's view state and the pure steps that keys and clicks
// make on it (no screen, no files): which entry is highlighted, where the
// cursor of the name field stands, which element has the focus, and the
// action a key or a click leaves pending for the dialog to carry out.

#include <cstdint>
#include <string>

#include "ui/FileSelector.h"

namespace korvelan {

// The element that has the focus.
namespace selector_focus {
inline constexpr int kNameField = 1;
inline constexpr int kFileList = 2;
inline constexpr int kDirList = 3;
inline constexpr int kFileArrowUp = 4;    // the four scroll arrows take the
inline constexpr int kFileArrowDown = 5;  // focus only through the mouse
inline constexpr int kDirArrowUp = 6;
inline constexpr int kDirArrowDown = 7;
inline constexpr int kValider = 8;
inline constexpr int kDriveA = 9;  // .. kDriveE
inline constexpr int kDriveE = 13;
inline constexpr int kCount = 13;
}  // namespace selector_focus

// The action pending after a key or a click; a button's action has the
// button's focus number.
namespace selector_action {
inline constexpr int16_t kNone = 2;
inline constexpr int16_t kEnterDirectory = 3;
inline constexpr int16_t kScrollFilesUp = 4;
inline constexpr int16_t kScrollFilesDown = 5;
inline constexpr int16_t kScrollDirsUp = 6;
inline constexpr int16_t kScrollDirsDown = 7;
inline constexpr int16_t kFinish = 8;
inline constexpr int16_t kDriveA = 9;  // .. kDriveE = 13
inline constexpr int16_t kDriveE = 13;
}  // namespace selector_action

// Screen geometry, in ShadowScreen cells counted from 0.
namespace selector_layout {
inline constexpr int kTitleRow = 0;
inline constexpr int kBoxTopRow = 2;
inline constexpr int kNameRow = 3;
inline constexpr int kDividerRow = 4;
inline constexpr int kFirstListRow = 5;
inline constexpr int kLastListRow = 23;
inline constexpr int kVisibleEntries = kLastListRow - kFirstListRow + 1;  // 19
inline constexpr int kBoxBottomRow = 24;
inline constexpr int kFileBoxLeft = 10;
inline constexpr int kFileBoxRight = 23;
inline constexpr int kFileColumn = 11;  // names, and the name field
inline constexpr int kNameLastColumn = 22;
inline constexpr int kFileScrollColumn = 24;
inline constexpr int kDirBoxLeft = 30;
inline constexpr int kDirBoxRight = 43;
inline constexpr int kDirColumn = 31;
inline constexpr int kDirScrollColumn = 44;
inline constexpr int kPathColumn = 31;
inline constexpr int kButtonColumn = 65;
inline constexpr int kButtonWidth = 9;
inline constexpr int kButtonCursorColumn = 69;
// Rows of " VALIDER " and "LECTEUR A" .. "LECTEUR E", by focus 8..13.
inline constexpr int kButtonRows[] = {6, 9, 12, 15, 18, 21};
}  // namespace selector_layout

struct SelectorView {
  SelectorLists lists;
  int FileFirst = 1;  // index (from 1) of the entry on the first list row
  int DirFirst = 1;
  int FileRow = selector_layout::kFirstListRow;  // row of the highlighted entry
  int DirRow = selector_layout::kFirstListRow;
  int CursorColumn = selector_layout::kFileColumn;
  int Focus = selector_focus::kNameField;
  std::string Name = std::string(kListNameWidth, ' ');  // the name field, 12 cells
  std::string PathText;                                 // the path line
};

// After a new listing: the highlights back on the first row, and a first
// index that a shorter listing no longer reaches brought back to 1 (so a
// highlighted row always shows a name).
void ResetAfterListing(SelectorView& view);

// The index (from 1) of the highlighted entry of each list.
int HighlightedFile(const SelectorView& view);
int HighlightedDir(const SelectorView& view);

// The step of one key; gives the pending action.
int16_t ApplySelectorKey(SelectorView& view, int raw_key);

// The step of a left click on a 1-based cell; gives the pending action and
// tells whether the click was on a scroll arrow (which repeats while held).
int16_t ApplySelectorClick(SelectorView& view, int column, int row, bool& on_scroll_arrow);

// The scroll actions 4..7: the list moves by one entry when it can, the
// highlight follows its entry, the focus goes to that list.
void ScrollSelectorList(SelectorView& view, int16_t action);

}  // namespace korvelan

// The pure steps of the file selector: keys and clicks moving the highlight,
// the focus and the name field's cursor, and the actions they leave pending.

#include <algorithm>
#include <iterator>

#include "ui/FileSelectorView.h"
#include "ui/Keys.h"

namespace korvelan {

namespace {

namespace focus = selector_focus;
namespace action = selector_action;
namespace layout = selector_layout;
namespace key = rawkey;

constexpr int kPageUpStep = 19;
constexpr int kPageDownStep = 21;

// One list as the steps see it: its first index, its highlighted row, its size.
struct ListCursor {
  // References into the SelectorView, so a ListCursor passed by value still moves the real list.
  // It must not outlive the view, and `count` is a copy that a new listing makes stale.
  int& first;
  int& row;
  int count;
};

ListCursor Files(SelectorView& v) {
  return {v.FileFirst, v.FileRow, v.lists.FileCount()};
}
ListCursor Dirs(SelectorView& v) {
  return {v.DirFirst, v.DirRow, v.lists.DirCount()};
}

// Entry number from 1: `first` 4 and row 7 give 4 + 7 - 5 = 6. Nothing is checked against the list
// size; an empty list with its reset values gives 1.
int Highlighted(int first, int row) {
  return first + row - layout::kFirstListRow;
}

// The row of the last entry, never above the first row.
int LastEntryRow(const ListCursor& list) {
  // With `first` 1 and 3 entries the last one stands on row 5 + 3 - 1 = 7; a long list is held to
  // row 23.
  return std::max(layout::kFirstListRow,
                  std::min(layout::kLastListRow, layout::kFirstListRow + list.count - list.first));
}

void MoveDown(ListCursor list) {
  // Stops on the last entry. Before that the bar moves down to row 23, and from there the list
  // scrolls under it.
  if (Highlighted(list.first, list.row) >= list.count) return;
  if (list.row < layout::kLastListRow)
    ++list.row;
  else
    ++list.first;
}

void MoveUp(ListCursor list) {
  if (list.row > layout::kFirstListRow)
    --list.row;
  else if (list.first > 1)
    --list.first;
}

void PageUp(ListCursor list) {
  // Held at 1, so a page up near the top shows the list from its start.
  list.first = std::max(1, list.first - kPageUpStep);
  list.row = layout::kFirstListRow;
}

void PageDown(ListCursor list) {
  // Held at the last entry: with 30 entries, `first` goes 1, 22, 30. The list must not be empty,
  // since a count of 0 would make `first` 0; the InList test before MoveInList sees to that.
  list.first = std::min(list.first + kPageDownStep, list.count);
  list.row = layout::kFirstListRow;
}

// The highlighted file's name into the name field.
void CopyHighlightedName(SelectorView& v) {
  const int index = HighlightedFile(v);
  // An index outside the list leaves the name as it is. List names are padded to 12 characters, so
  // the copy keeps the field's length.
  if (index >= 1 && index <= v.lists.FileCount()) v.Name = v.lists.FileList[index - 1];
}

// Empty lists and the four scroll arrows cannot be reached with Tab.
bool Skipped(const SelectorView& v, int f) {
  if (f == focus::kFileList) return v.lists.FileCount() == 0;
  if (f == focus::kDirList) return v.lists.DirCount() == 0;
  return f >= focus::kFileArrowUp && f <= focus::kDirArrowDown;
}

// Entering the name field or a list puts the cursor at its first column. Buttons leave
// CursorColumn alone, as PlaceSelectorCursor has a fixed column for them.
void SetFocus(SelectorView& v, int f) {
  v.Focus = f;
  if (f == focus::kNameField || f == focus::kFileList) v.CursorColumn = layout::kFileColumn;
  if (f == focus::kDirList) v.CursorColumn = layout::kDirColumn;
}

// Tab (+1) and Shift+Tab (-1) around the 13 elements.
void CycleFocus(SelectorView& v, int step) {
  int f = v.Focus;
  do {
    // Wraps within 1..13: forward 13 % 13 + 1 = 1, backward from 1 (1 + 13 - 2) % 13 + 1 = 13. The
    // loop always ends because the name field and the buttons are not skipped.
    f = step > 0 ? f % focus::kCount + 1 : (f + focus::kCount - 2) % focus::kCount + 1;
  } while (Skipped(v, f));
  SetFocus(v, f);
}

bool InList(const SelectorView& v) {
  return (v.Focus == focus::kFileList && v.lists.FileCount() > 0) ||
         (v.Focus == focus::kDirList && v.lists.DirCount() > 0);
}

bool OnButton(const SelectorView& v) {
  return v.Focus >= focus::kValider;
}

// A list movement in the focused list; the file list shows its name.
template <typename Move>
void MoveInList(SelectorView& v, Move move) {
  // Any focus other than the file list is taken as the directory list, so callers must test InList
  // first.
  if (v.Focus == focus::kFileList) {
    move(Files(v));
    CopyHighlightedName(v);
  } else {
    move(Dirs(v));
  }
}

void TypeCharacter(SelectorView& v, char c) {
  // Overwrites rather than inserts: column 14 is character 3. On the last cell the cursor stays,
  // so further typing replaces that character.
  v.Name[v.CursorColumn - layout::kFileColumn] = c;
  if (v.CursorColumn < layout::kNameLastColumn) ++v.CursorColumn;
}

// Removes the name field's character at the cursor; the last cell becomes blank.
void DeleteAtCursor(SelectorView& v) {
  // Erasing one character and adding a blank keeps the length at 12: with the cursor on column 12,
  // "ESSAI.DAT   " becomes "ESAI.DAT    ".
  v.Name.erase(static_cast<size_t>(v.CursorColumn - layout::kFileColumn), 1);
  v.Name += ' ';
}

// The list a click at a 1-based cell falls on (from column 12 on row 6).
bool InListArea(int column, int row, int list_column) {
  // Mouse cells count from 1 and the layout from 0, hence the + 1: the file names cover columns 12
  // to 23 and rows 6 to 24.
  return column >= list_column + 1 && column <= list_column + kListNameWidth &&
         row >= layout::kFirstListRow + 1 && row <= layout::kLastListRow + 1;
}

}  // namespace

void ResetAfterListing(SelectorView& view) {
  // A first index still within the new list is kept: 22 stays with 30 entries and goes back to 1
  // with 10. An empty list also gives 1.
  if (view.FileFirst > view.lists.FileCount()) view.FileFirst = 1;
  if (view.DirFirst > view.lists.DirCount()) view.DirFirst = 1;
  view.FileRow = layout::kFirstListRow;
  view.DirRow = layout::kFirstListRow;
}

int HighlightedFile(const SelectorView& view) {
  return Highlighted(view.FileFirst, view.FileRow);
}
int HighlightedDir(const SelectorView& view) {
  return Highlighted(view.DirFirst, view.DirRow);
}

int16_t ApplySelectorKey(SelectorView& v, int raw_key) {
  const bool in_name = v.Focus == focus::kNameField;
  switch (raw_key) {
    case key::kBackspace:
    case key::kBackspaceDel:
      if (in_name && v.CursorColumn > layout::kFileColumn) {
        // Stepping left first turns Backspace into a delete at the new cursor position.
        --v.CursorColumn;
        DeleteAtCursor(v);
      }
      return action::kNone;
    case key::kDel:
      if (in_name) DeleteAtCursor(v);
      return action::kNone;
    case key::kLeft:
      if (in_name && v.CursorColumn > layout::kFileColumn) --v.CursorColumn;
      return action::kNone;
    case key::kRight:
      if (in_name && v.CursorColumn < layout::kNameLastColumn) ++v.CursorColumn;
      return action::kNone;
    case key::kUp:
      if (InList(v)) MoveInList(v, MoveUp);
      // The buttons stop at both ends instead of wrapping. A list and a button never have the
      // focus together, so just one of the two tests can act.
      if (OnButton(v) && v.Focus > focus::kValider) --v.Focus;
      return action::kNone;
    case key::kDown:
      if (InList(v)) MoveInList(v, MoveDown);
      if (OnButton(v) && v.Focus < focus::kDriveE) ++v.Focus;
      return action::kNone;
    case key::kPgUp:
      if (InList(v)) MoveInList(v, PageUp);
      return action::kNone;
    case key::kPgDn:
      if (InList(v)) MoveInList(v, PageDown);
      return action::kNone;
    case key::kTab:
      CycleFocus(v, +1);
      return action::kNone;
    case key::kShiftTab:
      CycleFocus(v, -1);
      return action::kNone;
    case key::kEnter:
      // The focus number is itself the action: 8 on VALIDER equals kFinish, and 9 to 13 are the
      // drives.
      if (OnButton(v)) return static_cast<int16_t>(v.Focus);
      if (v.Focus == focus::kDirList)
        return v.lists.DirCount() > 0 ? action::kEnterDirectory : action::kNone;
      return action::kFinish;
    case key::kEsc:
      return action::kFinish;
    default:
      // The range check also ensures that the cast to char loses nothing.
      if (in_name && raw_key >= 0x20 && raw_key <= 0x7E)
        TypeCharacter(v, static_cast<char>(raw_key));
      return action::kNone;
  }
}

int16_t ApplySelectorClick(SelectorView& v, int column, int row, bool& on_scroll_arrow) {
  on_scroll_arrow = false;
  const int row0 = row - 1;  // ShadowScreen row
  if (InListArea(column, row, layout::kFileColumn) && v.lists.FileCount() > 0) {
    SetFocus(v, focus::kFileList);
    // A click below the last name selects the last name.
    v.FileRow = std::min(row0, LastEntryRow(Files(v)));
    CopyHighlightedName(v);
    return action::kNone;
  }
  if (row0 == layout::kNameRow && column >= layout::kFileColumn + 1 &&
      column <= layout::kNameLastColumn + 1) {
    // Set directly, because SetFocus would move the cursor back to the first cell instead of the
    // one clicked.
    v.Focus = focus::kNameField;
    v.CursorColumn = column - 1;
    return action::kNone;
  }
  if (InListArea(column, row, layout::kDirColumn) && v.lists.DirCount() > 0) {
    SetFocus(v, focus::kDirList);
    v.DirRow = std::min(row0, LastEntryRow(Dirs(v)));
    // One click on a directory already asks to enter it, while a click on a file only selects it.
    return action::kEnterDirectory;
  }
  const bool top_arrow = row0 == layout::kFirstListRow;
  const bool bottom_arrow = row0 == layout::kLastListRow;
  if (top_arrow || bottom_arrow) {
    if (column - 1 == layout::kFileScrollColumn) {
      // Reported even when the list cannot move; ScrollSelectorList makes that check.
      on_scroll_arrow = true;
      return top_arrow ? action::kScrollFilesUp : action::kScrollFilesDown;
    }
    if (column - 1 == layout::kDirScrollColumn) {
      on_scroll_arrow = true;
      return top_arrow ? action::kScrollDirsUp : action::kScrollDirsDown;
    }
  }
  if (column - 1 >= layout::kButtonColumn &&
      column - 1 < layout::kButtonColumn + layout::kButtonWidth) {
    for (int i = 0; i < static_cast<int>(std::size(layout::kButtonRows)); ++i)
      if (row0 == layout::kButtonRows[i]) return static_cast<int16_t>(focus::kValider + i);
  }
  return action::kNone;
}

void ScrollSelectorList(SelectorView& v, int16_t scroll) {
  const bool files = scroll == action::kScrollFilesUp || scroll == action::kScrollFilesDown;
  const bool up = scroll == action::kScrollFilesUp || scroll == action::kScrollDirsUp;
  ListCursor list = files ? Files(v) : Dirs(v);
  if (up) {
    if (list.first <= 1) return;
    --list.first;
    // `first` 5 and row 10 mean entry 10; after scrolling up, `first` 4 and row 11 still do. On
    // row 23 the bar cannot follow and falls on the entry before.
    list.row = std::min(list.row + 1, layout::kLastListRow);
  } else {
    // With `first` 1, 19 entries cannot scroll (19 < 20) and 20 can. A refused scroll leaves the
    // focus and the name unchanged too.
    if (list.count < list.first + layout::kVisibleEntries) return;
    ++list.first;
    list.row = std::max(list.row - 1, layout::kFirstListRow);
  }
  SetFocus(v, files ? focus::kFileList : focus::kDirList);
  if (files) CopyHighlightedName(v);
}

}  // namespace korvelan

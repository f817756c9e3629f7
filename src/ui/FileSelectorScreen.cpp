// The file selector's screen in the ShadowScreen.

#include "ui/FileSelectorScreen.h"

#include <iterator>
#include <string>
#include <vector>

#include "platform/Machine.h"
#include "ui/ShadowScreen.h"

namespace korvelan {

namespace {

namespace layout = selector_layout;

// Text attributes hold the background in the high four bits and the foreground in the low four:
// 0x0F is bright white on black, 0x70 black on light grey.
constexpr uint8_t kPlainAttr = 0x0F;
constexpr uint8_t kReverseAttr = 0x70;

// Box-drawing characters of code page 437.
constexpr uint8_t kTopLeft = 0xDA;
constexpr uint8_t kTopRight = 0xBF;
constexpr uint8_t kBottomLeft = 0xC0;
constexpr uint8_t kBottomRight = 0xD9;
constexpr uint8_t kTeeRight = 0xC3;  // ├
constexpr uint8_t kTeeLeft = 0xB4;   // ┤
constexpr uint8_t kHorizontal = 0xC4;
constexpr uint8_t kVertical = 0xB3;
constexpr uint8_t kArrowUp = 0x18;
constexpr uint8_t kArrowDown = 0x19;

// By focus 8..13, on the rows of selector_layout::kButtonRows.
constexpr std::string_view kButtonTexts[] = {" VALIDER ", "LECTEUR A", "LECTEUR B",
                                             "LECTEUR C", "LECTEUR D", "LECTEUR E"};
// The button texts and rows are paired by index, so a button added to one array alone must not
// compile.
static_assert(std::size(kButtonTexts) == std::size(layout::kButtonRows));

// Both end columns are included: the ends are parameters and the loop fills left + 1 to right - 1,
// so the same code draws a box top, a divider and a bottom.
void HorizontalEdge(int row, int left, int right, uint8_t left_end, uint8_t right_end) {
  SetShadowChar(row, left, left_end);
  for (int c = left + 1; c < right; ++c) SetShadowChar(row, c, kHorizontal);
  SetShadowChar(row, right, right_end);
}

void VerticalEdges(int first_row, int last_row, int left, int right) {
  for (int r = first_row; r <= last_row; ++r) {
    SetShadowChar(r, left, kVertical);
    SetShadowChar(r, right, kVertical);
  }
}

// 19 rows of a list from `first`, blanks past its end.
void ShowEntries(const std::vector<std::string>& list, int first, int column, uint8_t attr) {
  const std::string blank(kListNameWidth, ' ');
  for (int r = layout::kFirstListRow; r <= layout::kLastListRow; ++r) {
    // Entries count from 1: with `first` 4, row 7 shows entry 4 + 7 - 5 = 6, which is list[5].
    const int index = first + r - layout::kFirstListRow;
    const bool shown = index >= 1 && index <= static_cast<int>(list.size());
    // Rows past the end are still written, with 12 blanks, so that names of a longer list shown
    // before do not stay on the screen.
    PutShadowText(r, column, shown ? std::string_view(list[index - 1]) : blank, attr);
  }
}

// Recolours the 12 cells of a row and leaves their characters alone. An empty list gets no bar,
// although its row field still points at the first row.
void ShowHighlight(int count, int row, int column) {
  if (count == 0) return;
  for (int c = column; c < column + kListNameWidth; ++c) SetShadowAttr(row, c, kReverseAttr);
}

// The column right of a list: a reverse bar when the list can scroll, with
// an arrow at each end that has more entries beyond it.
void ShowScrollBorder(int column, int first, int count) {
  const bool more_above = first > 1;
  // With `first` 1, 19 entries just fit (19 < 19 is false) and 20 give a down arrow.
  const bool more_below = first + layout::kVisibleEntries - 1 < count;
  const uint8_t attr = (more_above || more_below) ? kReverseAttr : kPlainAttr;
  for (int r = layout::kFirstListRow; r <= layout::kLastListRow; ++r) {
    SetShadowChar(r, column, ' ');
    SetShadowAttr(r, column, attr);
  }
  // The arrows come after the loop, which blanks the whole column and would erase them.
  if (more_above) SetShadowChar(layout::kFirstListRow, column, kArrowUp);
  if (more_below) SetShadowChar(layout::kLastListRow, column, kArrowDown);
}

}  // namespace

void DrawSelectorFrame(std::string_view title) {
  // The cut keeps the unsigned 80 - size() below from going under zero. A title of 20 characters
  // then starts at column 30.
  if (title.size() > 80) title = title.substr(0, 80);
  PutShadowText(layout::kTitleRow, static_cast<int>(80 - title.size()) / 2, title, kReverseAttr);

  // The name box and, below its divider, the file list box.
  HorizontalEdge(layout::kBoxTopRow, layout::kFileBoxLeft, layout::kFileBoxRight, kTopLeft,
                 kTopRight);
  VerticalEdges(layout::kNameRow, layout::kNameRow, layout::kFileBoxLeft, layout::kFileBoxRight);
  // The tees join this divider to the sides above and below it. The directory box starts on the
  // same row but has nothing above it, so it gets plain corners there.
  HorizontalEdge(layout::kDividerRow, layout::kFileBoxLeft, layout::kFileBoxRight, kTeeRight,
                 kTeeLeft);
  VerticalEdges(layout::kFirstListRow, layout::kLastListRow, layout::kFileBoxLeft,
                layout::kFileBoxRight);
  HorizontalEdge(layout::kBoxBottomRow, layout::kFileBoxLeft, layout::kFileBoxRight, kBottomLeft,
                 kBottomRight);

  // The directory list box.
  HorizontalEdge(layout::kDividerRow, layout::kDirBoxLeft, layout::kDirBoxRight, kTopLeft,
                 kTopRight);
  VerticalEdges(layout::kFirstListRow, layout::kLastListRow, layout::kDirBoxLeft,
                layout::kDirBoxRight);
  HorizontalEdge(layout::kBoxBottomRow, layout::kDirBoxLeft, layout::kDirBoxRight, kBottomLeft,
                 kBottomRight);

  for (size_t i = 0; i < std::size(kButtonTexts); ++i)
    PutShadowText(layout::kButtonRows[i], layout::kButtonColumn, kButtonTexts[i], kReverseAttr);
}

// The name is kept at exactly 12 characters by the view steps, so writing it whole also overwrites
// what the field showed before.
void ShowNameField(const SelectorView& view) {
  PutShadowText(layout::kNameRow, layout::kFileColumn, view.Name, kPlainAttr);
}

void ShowPathLine(const SelectorView& view) {
  constexpr int kFirstCleared = layout::kDirBoxLeft;
  // Columns 30 to 79 are blanked first because the new path may be shorter than the one on the
  // screen.
  PutShadowText(layout::kNameRow, kFirstCleared, std::string(80 - kFirstCleared, ' '), kPlainAttr);
  PutShadowText(layout::kNameRow, layout::kPathColumn, view.PathText, kPlainAttr);
}

// The names must be drawn before the highlights: ShowEntries writes its own attribute over each
// list row, which clears the old bar but would also clear a new one.
void ShowLists(const SelectorView& view, uint8_t list_attr) {
  const SelectorLists& lists = view.lists;
  ShowEntries(lists.FileList, view.FileFirst, layout::kFileColumn, list_attr);
  ShowEntries(lists.DirList, view.DirFirst, layout::kDirColumn, kPlainAttr);
  ShowHighlight(lists.FileCount(), view.FileRow, layout::kFileColumn);
  ShowHighlight(lists.DirCount(), view.DirRow, layout::kDirColumn);
  ShowScrollBorder(layout::kFileScrollColumn, view.FileFirst, lists.FileCount());
  ShowScrollBorder(layout::kDirScrollColumn, view.DirFirst, lists.DirCount());
}

// The row starts as the name field's and is replaced for a list or a button; a list keeps the
// column that SetFocus stored. Focus 9, for example, takes kButtonRows[1] = 9 and column 69.
void PlaceSelectorCursor(const SelectorView& view) {
  int row = layout::kNameRow;
  int column = view.CursorColumn;
  if (view.Focus == selector_focus::kFileList) row = view.FileRow;
  if (view.Focus == selector_focus::kDirList) row = view.DirRow;
  if (view.Focus >= selector_focus::kValider && view.Focus <= selector_focus::kDriveE) {
    row = layout::kButtonRows[view.Focus - selector_focus::kValider];
    column = layout::kButtonCursorColumn;
  }
  // Shadow cells count from 0 and GotoXY from 1, with the column first, so the cell in row 9,
  // column 69 becomes GotoXY(70, 10).
  crt().GotoXY(column + 1, row + 1);
}

}  // namespace korvelan

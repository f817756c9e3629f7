// The file selector dialog: start, the wait for a key or a click, the actions
// that touch the drives (enter a directory, change drive) and the finish that
// builds the full path and puts the starting directory back.

#include "ui/FileSelector.h"

#include <string>

#include "platform/Machine.h"
#include "state/AppState.h"
#include "ui/FileSelectorScreen.h"
#include "ui/FileSelectorView.h"
#include "ui/Input.h"
#include "ui/ShadowScreen.h"

namespace korvelan {

namespace {

namespace action = selector_action;
namespace focus = selector_focus;
namespace layout = selector_layout;

constexpr int kScrollRepeatMs = 100;
constexpr int kScrollRepeatSteps = 10;  // the button is looked at during the wait
constexpr int kMaxClimb = 64;           // more than any directory depth a DOS path holds

void Bell() {
  crt().Write("\a");
}

std::string TrimTrailingBlanks(std::string text) {
  const size_t end = text.find_last_not_of(' ');
  text.resize(end == std::string::npos ? 0 : end + 1);
  return text;
}

std::string CurrentDirectory() {
  return dosFs().GetDir(dosFs().CurrentDrive());
}

// One key: the character, or 256 times the scan code after a zero byte. A
// plain key never takes the next key with it, so keys typed faster than the
// dialog reads them (a paste) all arrive.
// The pause between two steps of a held scroll arrow; a release during it
// ends the pause, so a short click scrolls once.
void PauseWhileHeld() {
  for (int step = 0; step < kScrollRepeatSteps; ++step) {
    int column = 0, row = 0;
    bool left = false, right = false;
    ReadMouse(column, row, left, right);
    if (!left) return;
    timer().Delay(kScrollRepeatMs / kScrollRepeatSteps);
  }
}

// True when a typed name carries its drive ("B:ESSAI.APP", "b:\\DATA\\X").
bool NamesItsDrive(std::string_view name) {
  return name.size() >= 2 && name[1] == ':';
}

// The chosen file: a typed name that carries its drive is taken as it is,
// one that starts at a root is on the drive being browsed, any other name
// lies in the directory being browsed.
std::string FullName(std::string directory, const std::string& name) {
  if (NamesItsDrive(name)) return name;
  if (name.front() == '\\') return directory.substr(0, 2) + name;
  if (directory.empty() || directory.back() != '\\') directory += '\\';
  return directory + name;
}

class Dialog {
 public:
  Dialog(std::string_view pattern, uint8_t list_attr) : pattern_(pattern), list_attr_(list_attr) {}

  // Lists the starting directory; from then on the pattern has no drive.
  void Start() {
    Relist();
    if (pattern_.size() >= 2 && pattern_[1] == ':') pattern_.erase(0, 2);
    if (pattern_.empty()) pattern_ = "*.*";
    view_.PathText = SelectorPathText(CurrentDirectory(), pattern_);
  }

  // Runs until the finish action; gives the name field without trailing blanks.
  std::string Run() {
    int16_t pending = action::kNone;
    bool repeating_scroll = false;
    while (pending != action::kFinish) {
      Show();
      if (repeating_scroll) PauseWhileHeld();
      pending = WaitForAction(repeating_scroll);
      Carry(pending);
    }
    return TrimTrailingBlanks(view_.Name);
  }

 private:
  void Show() {
    ShowNameField(view_);
    ShowPathLine(view_);
    ShowLists(view_, list_attr_);
    ShowShadow();
    PlaceSelectorCursor(view_);
  }

  int16_t WaitForAction(bool& on_scroll_arrow) {
    on_scroll_arrow = false;
    for (;;) {
      if (keyboard().KeyPressed())
        return ApplySelectorKey(view_, ReadRawKey(RawKeyRead::kExtendedOnly));
      int column = 0, row = 0;
      bool left = false, right = false;
      ReadMouse(column, row, left, right);
      if (!left) continue;
      const int16_t pending = ApplySelectorClick(view_, column, row, on_scroll_arrow);
      // The arrows repeat while the button stays down; every other click
      // counts once.
      if (!on_scroll_arrow) WaitForButtonsUp();
      return pending;
    }
  }

  void Carry(int16_t pending) {
    if (pending == action::kEnterDirectory) EnterDirectory();
    if (pending >= action::kScrollFilesUp && pending <= action::kScrollDirsDown)
      ScrollSelectorList(view_, pending);
    if (pending >= action::kDriveA && pending <= action::kDriveE)
      ChangeDrive(pending - action::kDriveA + 1);
  }

  // Reads the current directory into the lists. One that has gone or cannot
  // be read gives way to the nearest parent that can.
  void Relist() {
    uint16_t error = ListDirectory(pattern_, view_.lists);
    for (int climb = 0; error != dos_error::kOk && climb < kMaxClimb; ++climb) {
      const std::string before = CurrentDirectory();
      if (dosFs().ChDir("..") != dos_error::kOk || CurrentDirectory() == before) {
        if (dosFs().ChDir("\\") != dos_error::kOk || CurrentDirectory() == before) break;
      }
      error = ListDirectory(pattern_, view_.lists);
    }
    ResetAfterListing(view_);
    view_.PathText = SelectorPathText(CurrentDirectory(), pattern_);
  }

  // The highlighted directory becomes current; one that cannot be entered
  // or read beeps and the dialog stays where it was.
  void EnterDirectory() {
    const int index = HighlightedDir(view_);
    bool entered = false;
    if (index >= 1 && index <= view_.lists.DirCount()) {
      const std::string before = CurrentDirectory();
      if (dosFs().ChDir(TrimTrailingBlanks(view_.lists.DirList[index - 1])) == dos_error::kOk) {
        SelectorLists probe;
        entered = ListDirectory(pattern_, probe) == dos_error::kOk;
        if (!entered) dosFs().ChDir(before);
      }
    }
    if (!entered) Bell();
    Relist();
    view_.Focus = focus::kDirList;
    view_.CursorColumn = layout::kDirColumn;
  }

  void ChangeDrive(int drive_number) {
    if (DriveReady(drive_number))
      dosFs().SetCurrentDrive(drive_number - 1);
    else
      Bell();
    Relist();
    view_.Focus = focus::kNameField;
    view_.CursorColumn = layout::kFileColumn;
  }

  std::string pattern_;
  uint8_t list_attr_;
  SelectorView view_;
};

}  // namespace

void FileSelector(std::string_view title, std::string_view pattern, uint8_t list_attr,
                  std::string& result) {
  AppState& app = App();
  DosFs& fs = dosFs();
  const std::string starting_directory = CurrentDirectory();
  const int default_drive = app.DefaultDrive - 'A' + 1;
  if (DriveReady(default_drive))
    fs.SetCurrentDrive(default_drive - 1);
  else
    app.DefaultDrive = static_cast<char>('A' + fs.CurrentDrive());

  SetUpDialogMouse();
  SetTextCursor(true);
  ClearShadow();
  ShowShadow();
  DrawSelectorFrame(title);

  Dialog dialog(pattern, list_attr);
  dialog.Start();
  const std::string name = dialog.Run();

  ShowMouseCursor(false);
  SetTextCursor(false);
  std::string directory = CurrentDirectory();
  if (fs.ChDir(starting_directory) != dos_error::kOk)
    fs.ChDir(std::string_view(starting_directory).substr(0, 2));
  if (name.empty()) {
    result.clear();
    return;
  }
  result = FullName(directory, name);
}

}  // namespace korvelan

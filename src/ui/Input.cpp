/*
 * Turns keyboard bytes and mouse driver readings into key codes, text cells and one-character
 * answers, and also sets the cursor shape and plays the closing tones. A key goes through
 * ReadKeyCode, which maps extended keys by table, or through ReadRawKey, which packs the bytes
 * into one number. The mouse calls share App().MousePresent and do nothing while it is false, so
 * DetectMouse, directly or through SetUpDialogMouse, has to come first. Waiting is done by
 * polling: PollInput and AskYesNo look at the keyboard first, then at the mouse through
 * MouseChoice.
 */
#include "ui/Input.h"

#include "platform/Machine.h"
#include "state/AppState.h"

namespace korvelan {

namespace {

struct KeyTranslation {
  PcKey key;
  uint8_t code;
};

// Extended keys the program knows by a key code of its own.
constexpr KeyTranslation kKeyTranslations[] = {
    {PcKey::kF1, keycode::kF1},
    {PcKey::kF2, 0x82},
    {PcKey::kF3, keycode::kF3},
    {PcKey::kF4, 0x84},
    {PcKey::kF5, 0x85},
    {PcKey::kF6, 0x86},
    {PcKey::kF7, 0x87},
    {PcKey::kF8, 0x88},
    {PcKey::kF9, 0x89},
    {PcKey::kF10, keycode::kF10},
    {PcKey::kUp, keycode::kUp},
    {PcKey::kDown, keycode::kDown},
    {PcKey::kLeft, keycode::kLeft},
    {PcKey::kRight, keycode::kRight},
    {PcKey::kPgUp, keycode::kPgUp},
    {PcKey::kPgDn, keycode::kPgDn},
    {PcKey::kHome, keycode::kHome},
    {PcKey::kEnd, keycode::kEnd},
    {PcKey::kIns, keycode::kInsert},
    {PcKey::kDel, keycode::kDelete},
};

constexpr int kCellUnits = 8;  // driver units per text cell

// The buttons as the program tells them apart: bit 0 is the left one; the
// right one counts only as 2 or 3 (with the left), so a middle button held
// with it hides it.
bool LeftDown(int buttons) {
  return (buttons & 1) != 0;
}
bool RightDown(int buttons) {
  // The division drops the left button's bit: 2 and 3 give 1, while 6 (right and middle) gives 3.
  return buttons / 2 == 1;
}

// Only a to z change; accented letters and key codes pass through as they are.
char Upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

uint8_t TranslateScanCode(uint8_t scan_code) {
  for (const KeyTranslation& t : kKeyTranslations)
    if (ScanCodeOf(t.key) == scan_code) return t.code;
  // A scan code that is not in the table is returned unchanged.
  return scan_code;
}

uint8_t ReadKeyCode() {
  uint8_t b = keyboard().ReadKey();
  if (b == 0) {
    // Only a code already in the buffer makes an extended key.
    if (!keyboard().Empty()) return TranslateScanCode(keyboard().ReadKey());
    return 0;
  }
  if (b == keycode::kBackspaceChar) return keycode::kBackspace;
  return b;
}

int ReadRawKey(RawKeyRead read) {
  const int first = keyboard().ReadKey();
  if (read == RawKeyRead::kExtendedOnly) {
    // A zero byte followed by scan code 0x48 gives 256 * 72 = 18432, so extended keys cannot
    // collide with plain characters.
    if (first == 0 && keyboard().KeyPressed()) return 256 * keyboard().ReadKey();
    return first;
  }
  if (keyboard().Empty()) return first;
  // In this mode a byte already waiting becomes the high part, whatever the first byte was.
  return first + 256 * keyboard().ReadKey();
}

bool PollInput() {
  if (keyboard().KeyPressed()) {
    // Read through ReadKeyCode so that both bytes of an extended key are consumed; a scan code
    // left behind would count as another key.
    ReadKeyCode();
    return true;
  }
  char answer = 0;
  return MouseChoice('O', 'N', answer);
}

void DrainInput() {
  while (PollInput()) {
  }
}

void DetectMouse() {
  App().MousePresent = mouse().Reset();
}

// Without a mouse, `column` and `row` keep the caller's values, so they need to be set beforehand.
// Driver position 80 is cell 80 / 8 + 1 = 11.
void ReadMouse(int& column, int& row, bool& left, bool& right) {
  left = false;
  right = false;
  if (!App().MousePresent) return;
  MouseStatus st = mouse().Read();
  column = st.x / kCellUnits + 1;
  row = st.y / kCellUnits + 1;
  left = LeftDown(st.buttons);
  right = RightDown(st.buttons);
}

void MoveMouse(int column, int row) {
  if (!App().MousePresent) return;
  mouse().SetPosition(kCellUnits * (column - 1), kCellUnits * (row - 1));
}

void LimitMouse(int first_column, int first_row, int last_column, int last_row) {
  if (!App().MousePresent) return;
  // The limits are the first unit of each cell: column 80 gives 632, which ReadMouse turns back
  // into 80.
  mouse().SetHorizontalLimits(kCellUnits * (first_column - 1), kCellUnits * (last_column - 1));
  mouse().SetVerticalLimits(kCellUnits * (first_row - 1), kCellUnits * (last_row - 1));
}

void ShowMouseCursor(bool visible) {
  if (!App().MousePresent) return;
  if (visible)
    mouse().Show();
  else
    mouse().Hide();
}

void SetUpDialogMouse() {
  DetectMouse();
  if (!App().MousePresent) return;
  MoveMouse(1, 1);
  LimitMouse(1, 1, 80, 25);
  ShowMouseCursor(true);
}

// Loops until the chosen buttons are released. kAnyButton tests the raw value, so it waits for a
// middle button as well.
void WaitForButtonsUp(ButtonsUp which) {
  if (!App().MousePresent) return;
  for (;;) {
    const int buttons = mouse().Read().buttons;
    const bool left = LeftDown(buttons);
    const bool right = RightDown(buttons);
    switch (which) {
      case ButtonsUp::kLeftAndRight:
        if (!left && !right) return;
        break;
      case ButtonsUp::kLeft:
        if (!left) return;
        break;
      case ButtonsUp::kAnyButton:
        if (buttons == 0) return;
        break;
    }
  }
}

bool MouseChoice(char left_answer, char right_answer, char& answer) {
  if (!App().MousePresent) return false;
  int column = 0, row = 0;
  bool left = false, right = false;
  ReadMouse(column, row, left, right);
  if (!left && !right) return false;
  // The left button wins when both are down. `answer` is written only when the result is true.
  answer = left ? left_answer : right_answer;
  // Waiting for the release keeps one press from being read as several answers.
  WaitForButtonsUp();
  return true;
}

// Any key ends the question, not just the two answers, so the caller has to decide what other
// characters mean.
char AskYesNo(std::string_view question, char left_answer, char right_answer) {
  crt().Write(question);
  char answer = 0;
  for (;;) {
    if (keyboard().KeyPressed()) {
      answer = static_cast<char>(ReadKeyCode());
      break;
    }
    if (MouseChoice(left_answer, right_answer, answer)) break;
  }
  return Upper(answer);
}

void CompletionTones() {
  static constexpr int kTonesHz[] = {440, 554, 659};
  for (int hz : kTonesHz) {
    speaker().Sound(hz);
    timer().Delay(150);
  }
  // Each Sound call replaces the tone before it; the last one has to be stopped here.
  speaker().NoSound();
}

void SetTextCursor(bool block) {
  // Start and end line of the cursor: 0 to 7 is a full block, 6 to 7 an underline.
  textScreen().SetCursorShape(block ? 0 : 6, 7);
}

void SetEditCursor(bool insert) {
  textScreen().SetCursorShape(insert ? 0 : 15, 15);
}

}  // namespace korvelan

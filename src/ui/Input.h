#pragma once
// ui/: the text-mode kit every command uses: keys, mouse and prompts, the
// shadow screen, field input, the file selector, the title screen, the help
// viewer, the drive setting, the display and syntax of numbers, the menu
// cells, Beep and the busy banner.
//
// Keys, mouse and prompts shared by every dialog: the translation of keys
// into one-byte key codes, the mouse layer in text cells, the non-blocking
// PollInput of every "Taper une touche" wait, the O/N question convention,
// the completion tones and the text cursor shapes.

#include <cstdint>
#include <string_view>

#include "ui/Keys.h"

namespace korvelan {

// The key code of an extended key's scan code (the scan code itself when it
// has no translation).
uint8_t TranslateScanCode(uint8_t scan_code);

// Waits for a key and gives its key code (Backspace 8 and 127 give 0x7F).
uint8_t ReadKeyCode();
// How a raw key takes a second byte.
enum class RawKeyRead : uint8_t {
  // Any byte already in the keyboard buffer joins the first (as 256 times
  // it), so two plain keys waiting at once make one code that no menu knows.
  // Only the buffer is looked at: polling again would take the next key the
  // user types. The menu reads its keys so.
  kJoinWaitingByte,
  // Only a 0 byte takes the next one (the scan code) with it; a second plain
  // character waiting is left for the next read, so keys typed quickly are
  // never merged. The editors and the file selector read their keys so.
  kExtendedOnly,
};
// Waits for a key and gives it raw (see rawkey).
int ReadRawKey(RawKeyRead read = RawKeyRead::kJoinWaitingByte);
// Never waits for a key: true when a key was waiting (it is read and
// discarded) or a mouse button was down (after its release).
bool PollInput();
// Empties pending input (a loop on PollInput until it is false).
void DrainInput();

// Mouse, in 1-based text cells. Every operation does nothing without a mouse.
void DetectMouse();
void ReadMouse(int& column, int& row, bool& left, bool& right);
void MoveMouse(int column, int row);
void LimitMouse(int first_column, int first_row, int last_column, int last_row);
void ShowMouseCursor(bool visible);
// The mouse of a full-screen dialog: detected again and, when present, put at
// the top left corner, free over the whole screen and shown.
void SetUpDialogMouse();
// Which buttons WaitForButtonsUp waits for.
enum class ButtonsUp : uint8_t {
  kLeftAndRight,  // left and right as ReadMouse sees them
  kLeft,          // the left one only (the editors act on left clicks only)
  kAnyButton,     // every button bit of the driver (the zoom reads it directly)
};
// Waits until the buttons are up, so that the click just handled is not
// taken again by the next wait. Does nothing without a mouse.
void WaitForButtonsUp(ButtonsUp which = ButtonsUp::kLeftAndRight);
// With the left (right) button down: waits until both are up and gives the
// left (right) answer.
bool MouseChoice(char left_answer, char right_answer, char& answer);

// Writes the question at the cursor and waits for a key or a click; the
// answer comes back in upper case.
char AskYesNo(std::string_view question, char left_answer, char right_answer);

// 440, 554 and 659 Hz, 150 ms each, then silence.
void CompletionTones();

// Hardware cursor shapes: the block (lines 0..7) or the underline (6..7);
// the line editor's full block (0..15) in insert mode, one line (15) else.
void SetTextCursor(bool block);
void SetEditCursor(bool insert);

}  // namespace korvelan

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

namespace korvelan {

// Key codes of the extended keys (plain keys keep their CP437 character).
namespace keycode {
inline constexpr uint8_t kF1 = 0x81;  // F1..F9 are 0x81..0x89
inline constexpr uint8_t kF3 = 0x83;
inline constexpr uint8_t kF10 = 0x80;
inline constexpr uint8_t kUp = 0xF0;
inline constexpr uint8_t kDown = 0xF1;
inline constexpr uint8_t kLeft = 0xF2;
inline constexpr uint8_t kRight = 0xF3;
inline constexpr uint8_t kPgUp = 0xF4;
inline constexpr uint8_t kPgDn = 0xF5;
inline constexpr uint8_t kHome = 0xF8;
inline constexpr uint8_t kEnd = 0xF9;
inline constexpr uint8_t kInsert = 0x16;
inline constexpr uint8_t kDelete = 0x10;
inline constexpr uint8_t kBackspace = 0x7F;
inline constexpr uint8_t kEnter = 0x0D;
inline constexpr uint8_t kEsc = 0x1B;
inline constexpr uint8_t kTab = 0x09;
}  // namespace keycode

// Raw key codes as the menu and the editors read them: the character, plus
// 256 times the second code when one is already waiting.
namespace rawkey {
inline constexpr int kShiftTab = 0x0F00;
inline constexpr int kF3 = 0x3D00;
inline constexpr int kHome = 0x4700;
inline constexpr int kUp = 0x4800;
inline constexpr int kPgUp = 0x4900;
inline constexpr int kLeft = 0x4B00;
inline constexpr int kRight = 0x4D00;
inline constexpr int kEnd = 0x4F00;
inline constexpr int kDown = 0x5000;
inline constexpr int kPgDn = 0x5100;
inline constexpr int kIns = 0x5200;
inline constexpr int kDel = 0x5300;
inline constexpr int kAltF4 = 0x6B00;
}  // namespace rawkey

// The key code of an extended key's scan code (the scan code itself when it
// has no translation).
uint8_t TranslateScanCode(uint8_t scan_code);

// Waits for a key and gives its key code (Backspace 8 and 127 give 0x7F).
uint8_t ReadKeyCode();
// Waits for a key and gives it raw (see rawkey).
int ReadRawKey();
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

#pragma once
// The pictures the window shows, as a VGA produced them: the text screen as
// 640 x 400 pixels (80 x 25 cells of 8 x 16, in the 16 colours of the
// attribute byte, blinking characters, the hardware cursor with its shape,
// the mouse driver's text cursor as an overlay), and the graphics screen as
// 640 x 480 pixels. Pixels are 0xAARRGGBB, row after row. Pure functions:
// what blinks is decided by the caller's phases, not by a clock.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/TextScreen.h"

namespace korvelan::window {

inline constexpr int kTextWidthPx = 640;
inline constexpr int kTextHeightPx = 400;
inline constexpr int kCellWidthPx = 8;
inline constexpr int kCellHeightPx = 16;
inline constexpr int kGraphicsWidthPx = 640;
inline constexpr int kGraphicsHeightPx = 480;

// The VGA's 16 text colours (brown is colour 6, not dark yellow).
inline constexpr std::array<uint32_t, 16> kPcPalette = {
    0xFF000000, 0xFF0000AA, 0xFF00AA00, 0xFF00AAAA, 0xFFAA0000, 0xFFAA00AA, 0xFFAA5500, 0xFFAAAAAA,
    0xFF555555, 0xFF5555FF, 0xFF55FF55, 0xFF55FFFF, 0xFFFF5555, 0xFFFF55FF, 0xFFFFFF55, 0xFFFFFFFF,
};

// What the picture of the text screen shows besides video memory.
struct TextLook {
  bool mouse_visible = false;  // the driver's text cursor
  int mouse_row = 0;           // 0-based cell under the mouse
  int mouse_column = 0;
  uint16_t screen_mask = 0x77FF;
  uint16_t cursor_mask = 0x7700;
  bool blink_shown = true;   // blinking characters in their visible phase
  bool cursor_shown = true;  // the blinking hardware cursor in its visible phase
  bool operator==(const TextLook&) const = default;
};

// The scan lines of a 16-line character cell that the hardware cursor
// covers for the BIOS shape `start`..`end`. Shapes given on the 8-line scale
// of the colour adapter (end below 8) are doubled, as the VGA BIOS did, so
// 6..7 is the underline 12..15 and 0..7 the whole cell. Bit 5 of the start
// line, or a start after the end, hides the cursor.
struct CursorLines {
  bool visible = false;
  int first = 0;
  int last = 0;
  bool operator==(const CursorLines&) const = default;
};
CursorLines CursorLinesOf(int start, int end);

// The cell as shown under the mouse driver's text cursor, as a character
// word (attribute << 8 | character).
inline uint16_t MouseCursorCell(uint16_t cell, uint16_t screen_mask, uint16_t cursor_mask) {
  return static_cast<uint16_t>((cell & screen_mask) ^ cursor_mask);
}

// What blinks in the picture of `text` with `look`: the hardware cursor
// (when it shows on the screen), characters (a cell with the blink bit,
// the mouse cursor's included). Nothing blinking, time changes nothing.
struct BlinkNeeds {
  bool cursor = false;
  bool characters = false;
  bool operator==(const BlinkNeeds&) const = default;
};
BlinkNeeds WhatBlinks(const TextScreen& text, const TextLook& look);

// Draws `text` into `pixels` (kTextWidthPx * kTextHeightPx). The attribute
// gives the foreground (bits 0-3) and background (bits 4-6) colours; bit 7
// makes the foreground blink (in the hidden phase the cell shows only its
// background). The hardware cursor takes the foreground colour of its cell.
void RenderText(const TextScreen& text, const TextLook& look, std::span<uint32_t> pixels);

// Draws the graphics framebuffer (one colour index per pixel, 640 x 480)
// into `pixels` (kGraphicsWidthPx * kGraphicsHeightPx).
void RenderGraphics(const std::vector<uint8_t>& framebuffer, std::span<uint32_t> pixels);

}  // namespace korvelan::window

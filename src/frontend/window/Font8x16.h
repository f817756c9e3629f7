#pragma once
// The 8 x 16 font of the window's text screen: every CP437 character, as a
// VGA drew it in text mode, 16 bytes per glyph, top row first, bit 7 the
// leftmost pixel. Our own design (Font8x16.cpp for codes 00..7F,
// Font8x16High.cpp for 80..FF): capitals and digits on rows 3..12,
// lower-case letters on rows 6..12 with ascenders from row 3 and descenders
// to row 15; strokes two pixels wide and column 7 left free as the gap
// between characters, except for the box, block and shade characters, which
// fill the cell so that they join their neighbours.

#include <array>
#include <cstdint>

namespace korvelan::window {

inline constexpr int kGlyphWidthPx = 8;
inline constexpr int kGlyphHeightPx = 16;

using Glyph16 = std::array<uint8_t, kGlyphHeightPx>;

// The glyph of CP437 code `code`.
const Glyph16& Font8x16Glyph(uint8_t code);

// The two halves of the table, as their files define them.
extern const std::array<Glyph16, 128> kFont8x16Low;   // 00..7F
extern const std::array<Glyph16, 128> kFont8x16High;  // 80..FF

}  // namespace korvelan::window

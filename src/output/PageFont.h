#pragma once
// The printer font of the page: 45 glyphs of 6 bytes. Byte j (1..6) is the
// j-th dot column of the character cell; bits 5..1 carry the dots, bit 6 and
// bit 0 stay empty so that characters have a blank dot on each side. Letters
// of either case share a glyph; characters outside the font print blank.

#include <array>
#include <cstddef>
#include <cstdint>

namespace korvelan {

inline constexpr int kPageGlyphCount = 45;
inline constexpr int kPageGlyphWidth = 6;

extern const std::array<std::array<uint8_t, kPageGlyphWidth>, kPageGlyphCount> kPageFont;

// The glyph of a character code: "A".."Z" and "a".."z" 1..26, "+" 27,
// "-" 28, "*" 29, "/" 30, "(" 31, ")" 32, "=" 33, "1".."9" 34..42, "0" 43,
// "," and "." 44, every other code (blank and 0 included) 0.
int PageGlyphOf(uint8_t code);

// Byte `j` (1..6) of the glyph of `code`; 0 for any other j.
uint8_t PageFontByte(uint8_t code, int j);

}  // namespace korvelan

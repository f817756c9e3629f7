/*
 * Converts between CP437 bytes and UTF-8 at run time, with the table and decoder that the
 * compile-time literals also use.
 */
#include "platform/Cp437.h"

namespace korvelan {

namespace {
// The lead byte tells the length and each following byte carries six bits: U+00E9 becomes C3 A9.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}
}  // namespace

std::string Cp437ByteToUtf8(uint8_t b) {
  std::string out;
  AppendUtf8(out, kCp437ToUnicode[b]);
  return out;
}

std::string Cp437ToUtf8(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size() * 2);
  for (char c : cp437) AppendUtf8(out, kCp437ToUnicode[static_cast<uint8_t>(c)]);
  return out;
}

std::string Utf8ToCp437(std::string_view utf8) {
  std::string out;
  size_t i = 0;
  while (i < utf8.size()) {
    // DecodeUtf8 moves i on even for a malformed byte, so the loop ends. The U+FFFD it returns has
    // no CP437 form and comes out as '?'.
    int b = UnicodeToCp437(DecodeUtf8(utf8, i));
    out += static_cast<char>(b < 0 ? '?' : b);
  }
  return out;
}

}  // namespace korvelan

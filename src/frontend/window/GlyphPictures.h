#pragma once
// Reads glyphs kept as pictures, eight to a band: a line of CP437 codes in
// hex (each optionally followed by ':' and the character, for the reader),
// then one row of pixels per line, '#' lit and '.' dark, one group of eight
// per code. Runs at compile time: a malformed picture stops the build.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace korvelan::window::pictures {

constexpr bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

constexpr int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The glyphs of codes first_code .. first_code + kCount - 1, `kRows` rows
// each; every one of them must be pictured exactly once.
template <size_t kRows, size_t kCount>
consteval std::array<std::array<uint8_t, kRows>, kCount> Parse(std::string_view text,
                                                               int first_code) {
  std::array<std::array<uint8_t, kRows>, kCount> glyphs{};
  std::array<bool, kCount> seen{};
  size_t pos = 0;
  auto next_line = [&]() {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end < text.size() ? end + 1 : end;
    return line;
  };
  while (pos < text.size()) {
    std::string_view header = next_line();
    if (header.empty()) continue;
    int codes[8] = {};
    int count = 0;
    size_t i = 0;
    while (i < header.size()) {
      if (IsBlank(header[i])) {
        ++i;
        continue;
      }
      if (i + 1 >= header.size() || HexDigit(header[i]) < 0 || HexDigit(header[i + 1]) < 0)
        throw "a band must start with a line of hex codes";
      if (count == 8) throw "more than eight glyphs in a band";
      int code = HexDigit(header[i]) * 16 + HexDigit(header[i + 1]) - first_code;
      if (code < 0 || code >= static_cast<int>(kCount)) throw "a code outside this table";
      if (seen[static_cast<size_t>(code)]) throw "a code pictured twice";
      seen[static_cast<size_t>(code)] = true;
      codes[count++] = code;
      i += 2;
      while (i < header.size() && !IsBlank(header[i])) ++i;  // the label
    }
    for (size_t row = 0; row < kRows; ++row) {
      std::string_view line = next_line();
      if (line.size() < static_cast<size_t>(count * 9 - 1)) throw "a pixel row is too short";
      for (int g = 0; g < count; ++g) {
        uint8_t bits = 0;
        for (int column = 0; column < 8; ++column) {
          char c = line[static_cast<size_t>(g * 9 + column)];
          if (c != '#' && c != '.') throw "pixels are '#' or '.'";
          if (c == '#') bits |= static_cast<uint8_t>(0x80 >> column);
        }
        glyphs[static_cast<size_t>(codes[g])][row] = bits;
      }
    }
  }
  for (bool s : seen)
    if (!s) throw "a code of this table is not pictured";
  return glyphs;
}

}  // namespace korvelan::window::pictures

#pragma once
// Bytes as the tests build and read them: the little-endian words and byte
// lists of the program's records, and whole host files.

#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace korvelan::test_support {

// A 16-bit word as the PC stores it, low byte first.
inline std::string Word(int16_t v) {
  return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}

// The byte values given (0 to 255), as a string.
inline std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

// The characters of `text` as a byte vector, the form records are written in.
inline std::vector<uint8_t> ByteVector(std::string_view text) {
  return {text.begin(), text.end()};
}

// The bytes of a host file, empty when it cannot be read.
inline std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// `bytes` as the whole of the host file at `path`.
inline void WriteFileBytes(const std::string& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace korvelan::test_support

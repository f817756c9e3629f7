/*
 * Converts doubles to and from the 6-byte real and places it, or a 16-bit integer, in a record.
 * Split rounds without checking the range; EncodeReal6 then turns the result into zero or
 * saturates it, and FitsReal6 reads the same exponent to foresee saturation. The record helpers
 * need six or two bytes from the offset on.
 */
#include "platform/Real6.h"

#include <cmath>

namespace korvelan {

namespace {
constexpr int kFractionBits = 39;
constexpr int kBias = 129;
constexpr uint64_t kFractionOne = uint64_t{1} << kFractionBits;
}  // namespace

static_assert(kReal6Max == (2.0 - 1.0 / static_cast<double>(kFractionOne)) * 0x1p126);

namespace {

struct Parts {
  bool zero = true;
  bool negative = false;
  int exponent = 0;  // biased, 1..255 when not zero; may fall outside before checks
  uint64_t fraction = 0;
};

// Splits x into the Real6 fields before any range check.
Parts Split(double x) {
  Parts p;
  if (std::isnan(x) || x == 0.0) return p;
  p.negative = std::signbit(x);
  double mag = std::fabs(x);
  if (std::isinf(mag)) {
    p.zero = false;
    // Any value above 255 would do: an infinity then saturates in EncodeReal6 and fails FitsReal6.
    p.exponent = 1000;
    return p;
  }
  int e2 = 0;
  double m = std::frexp(mag, &e2);  // m in [0.5, 1)
  m *= 2.0;                         // [1, 2)
  e2 -= 1;
  double scaled = (m - 1.0) * static_cast<double>(kFractionOne);
  uint64_t f = static_cast<uint64_t>(std::floor(scaled + 0.5));
  // A fraction that rounds up to a whole 1 carries into the exponent: the double just below 2
  // becomes fraction 0 with exponent 130, which is exactly 2.
  if (f >= kFractionOne) {
    f = 0;
    e2 += 1;
  }
  p.zero = false;
  p.exponent = e2 + kBias;
  p.fraction = f;
  return p;
}

}  // namespace

Real6Bytes EncodeReal6(double x) {
  Real6Bytes b{};
  Parts p = Split(x);
  if (p.zero || p.exponent < 1) return b;
  if (p.exponent > 255) {
    p.exponent = 255;
    p.fraction = kFractionOne - 1;
  }
  b[0] = static_cast<uint8_t>(p.exponent);
  for (int i = 0; i < 4; ++i) b[1 + i] = static_cast<uint8_t>(p.fraction >> (8 * i));
  b[5] = static_cast<uint8_t>((p.fraction >> 32) & 0x7F);
  if (p.negative) b[5] |= 0x80;
  return b;
}

double DecodeReal6(std::span<const uint8_t, 6> bytes) {
  if (bytes[0] == 0) return 0.0;
  uint64_t f = 0;
  for (int i = 0; i < 4; ++i) f |= uint64_t{bytes[1 + i]} << (8 * i);
  f |= uint64_t{bytes[5] & 0x7Fu} << 32;
  double m = 1.0 + static_cast<double>(f) / static_cast<double>(kFractionOne);
  double v = std::ldexp(m, bytes[0] - kBias);
  return (bytes[5] & 0x80) ? -v : v;
}

bool FitsReal6(double x) {
  // Split reports NaN as zero, which would count as fitting.
  if (std::isnan(x)) return false;
  Parts p = Split(x);
  // An exponent below 1 passes, since such a value is stored as zero.
  return p.zero || p.exponent <= 255;
}

double RoundToReal6(double x) {
  return DecodeReal6(EncodeReal6(x));
}

void PutReal6(std::span<uint8_t> record, size_t offset, double x) {
  Real6Bytes b = EncodeReal6(x);
  for (size_t i = 0; i < 6; ++i) record[offset + i] = b[i];
}

double GetReal6(std::span<const uint8_t> record, size_t offset) {
  return DecodeReal6(record.subspan(offset).first<6>());
}

void PutInt16(std::span<uint8_t> record, size_t offset, int16_t v) {
  // Unsigned, so the shift brings in zeros: -2 becomes 0xFFFE, stored as FE then FF.
  uint16_t u = static_cast<uint16_t>(v);
  record[offset] = static_cast<uint8_t>(u & 0xFF);
  record[offset + 1] = static_cast<uint8_t>(u >> 8);
}

int16_t GetInt16(std::span<const uint8_t> record, size_t offset) {
  return static_cast<int16_t>(record[offset] | (record[offset + 1] << 8));
}

}  // namespace korvelan

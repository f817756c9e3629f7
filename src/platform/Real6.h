#pragma once
// The 6-byte real of the PC program: every number stored in a binary file.
// Byte 0 is the exponent biased by 129 (0 means the value is zero), bytes 1..4
// the 32 low fraction bits, byte 5 the 7 high fraction bits and the sign.
// Arithmetic is done in double; values cross into Real6 at the file
// boundary and wherever the program rounds a typed value to what it can store.

#include <array>
#include <cstdint>
#include <span>

namespace korvelan {

using Real6Bytes = std::array<uint8_t, 6>;

// The largest magnitude a Real6 holds: (2 - 2^-39) * 2^126, about 1.7E38.
extern const double kReal6Max;
// The smallest non-zero magnitude: 2^-128, about 2.9E-39.
extern const double kReal6Min;

// Encodes x with the fraction rounded to 39 bits (to nearest, ties away from
// zero). A magnitude beyond the range saturates to the largest Real6 of the
// same sign, one below the smallest becomes zero, NaN becomes zero: a file is
// never written with a value it cannot hold.
Real6Bytes EncodeReal6(double x);
// Decodes exactly; an exponent byte of 0 gives 0 whatever the other bytes are.
double DecodeReal6(std::span<const uint8_t, 6> bytes);
inline double DecodeReal6(const Real6Bytes& bytes) {
  return DecodeReal6(std::span<const uint8_t, 6>(bytes));
}

// True when x, once rounded to 39 fraction bits, can be stored (zero included).
bool FitsReal6(double x);
// The Real6 nearest to x, as a double (saturating like EncodeReal6).
double RoundToReal6(double x);

// Little-endian helpers for the record layouts of the program's files.
void PutReal6(std::span<uint8_t> record, size_t offset, double x);
double GetReal6(std::span<const uint8_t> record, size_t offset);
void PutInt16(std::span<uint8_t> record, size_t offset, int16_t v);
int16_t GetInt16(std::span<const uint8_t> record, size_t offset);

}  // namespace korvelan

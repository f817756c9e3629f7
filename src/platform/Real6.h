#pragma once
// The 6-byte real of the PC program: every number stored in a binary file.
// Byte 0 is the exponent biased by 129 (0 means the value is zero), bytes 1..4
// the 32 low fraction bits, byte 5 the 7 high fraction bits and the sign.
// Arithmetic is done in double; values cross into Real6 at the file
// boundary and wherever the program rounds a typed value to what it can store.

#include <array>
#include <cmath>
#include <cstdint>
#include <span>

namespace korvelan {

using Real6Bytes = std::array<uint8_t, 6>;

// The largest magnitude a Real6 holds: (2 - 2^-39) * 2^126, about 1.7E38.
// Every bound of the program at the top of the 6-byte range is this one.
inline constexpr double kReal6Max = 0x1.fffffffffep+126;
// The smallest non-zero magnitude: 2^-128, about 2.9E-39.
inline constexpr double kReal6Min = 0x1p-128;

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

// Whether a value fits in a 6-byte real. Two questions, which differ only
// within half a last-place unit above kReal6Max:
// - FitsReal6: x is about to be stored (a typed or read number, a result
//   kept in the state), so it is rounded to 39 fraction bits first; a value
//   below the smallest magnitude becomes zero and fits.
// - WithinReal6Range: x is a value of the double arithmetic that stands for
//   a 6-byte real (an intermediate of the evaluator, a coefficient an engine
//   gives back): it must not exceed kReal6Max as it is.
// Neither holds for NaN or an infinity.
bool FitsReal6(double x);
inline bool WithinReal6Range(double x) {
  return std::fabs(x) <= kReal6Max;
}
// The Real6 nearest to x, as a double (saturating like EncodeReal6).
double RoundToReal6(double x);

// Little-endian helpers for the record layouts of the program's files.
void PutReal6(std::span<uint8_t> record, size_t offset, double x);
double GetReal6(std::span<const uint8_t> record, size_t offset);
void PutInt16(std::span<uint8_t> record, size_t offset, int16_t v);
int16_t GetInt16(std::span<const uint8_t> record, size_t offset);

}  // namespace korvelan

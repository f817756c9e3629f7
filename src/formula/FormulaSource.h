#pragma once
// One (sub)formula as the compiler reads it: the characters of a normalised
// text, positions counted from 1. Beyond its length the text reads as blanks,
// the end sentinels that stop every scan.

#include <cstdint>

namespace korvelan {

struct FormulaSource {
  const char* chars = nullptr;
  int16_t length = 0;

  char At(int position) const {
    return position >= 1 && position <= length ? chars[position - 1] : ' ';
  }
};

}  // namespace korvelan

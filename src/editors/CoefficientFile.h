#pragma once
// Loading (MenuCode 102) and saving (MenuCode 103) the coefficients as a
// ".COE" file of one 50-byte record.

#include <cstdint>
#include <string>
#include <string_view>

#include "editors/DataFileWrite.h"

namespace korvelan {

// Ask for the file with the file selector. A successful load ends in the
// coefficient editor.
void LoadCoefficientFile();
void SaveCoefficientFile();

// The same once the name is known (the selector's answer): upper case,
// ".COE" and the default drive added where missing. An empty name does
// nothing.
void LoadCoefficientFileNamed(std::string_view answer);
void SaveCoefficientFileNamed(std::string_view answer);

// Outcomes of a load, with their messages.
namespace coefficient_file {
inline constexpr int16_t kOk = 0;
inline constexpr int16_t kMissing = 1;    // cannot be opened
inline constexpr int16_t kBadRecord = 2;  // not one record of 50 bytes, or damaged
inline constexpr int16_t kMismatch = 3;   // not as many coefficients as F has
}  // namespace coefficient_file
std::string CoefficientFileErrorText(int16_t error);

// Reads the file at a complete DOS path into the coefficients of AppState
// (FitState 1); nothing changes on an error.
int16_t ReadCoefficientFile(std::string_view path);
// The outcome of the save; a failed one leaves the old file as it was.
DataFileWrite WriteCoefficientFile(std::string_view path);

}  // namespace korvelan

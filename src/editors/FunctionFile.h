#pragma once
// Loading (MenuCode 104) and saving (MenuCode 105) the formula F with its
// coefficients as a ".FON" file of one 156-byte record.

#include <cstdint>
#include <string>
#include <string_view>

#include "editors/DataFileWrite.h"

namespace korvelan {

// Ask for the file with the file selector. A successful load ends in the
// coefficient editor.
void LoadFunctionFile();
void SaveFunctionFile();

// The same once the name is known (the selector's answer): upper case,
// ".FON" and the default drive added where missing. An empty name does
// nothing.
void LoadFunctionFileNamed(std::string_view answer);
void SaveFunctionFileNamed(std::string_view answer);

// Outcomes of a load, with their messages.
namespace function_file {
inline constexpr int16_t kOk = 0;
inline constexpr int16_t kMissing = 1;      // cannot be opened
inline constexpr int16_t kBadRecord = 2;    // no whole record, or counts that cannot be
inline constexpr int16_t kNotCompiled = 3;  // its formula does not compile
inline constexpr int16_t kMismatch = 4;     // not as many coefficients as its formula uses
}  // namespace function_file
std::string FunctionFileErrorText(int16_t error);

// Reads the file at a complete DOS path into AppState: the formula (compiled),
// its coefficients and flags, FitState 1. On an error the working state is
// as before, the current formula compiled again when the file's text was
// compiled.
int16_t ReadFunctionFile(std::string_view path);
// The outcome of the save; a failed one leaves the old file as it was.
DataFileWrite WriteFunctionFile(std::string_view path);

}  // namespace korvelan

#pragma once
// Loading (MenuCode 106) and saving (MenuCode 107) the whole work, formula,
// coefficients, point table and availability flags, as a ".GEN" file of one
// 1371-byte record.

#include <cstdint>
#include <string>
#include <string_view>

#include "editors/DataFileWrite.h"

namespace korvelan {

// Ask for the file with the file selector.
void LoadApplicationFile();
void SaveApplicationFile();

// The same once the name is known (the selector's answer): upper case,
// ".GEN" and the default drive added where missing. An empty name does
// nothing.
void LoadApplicationFileNamed(std::string_view answer);
void SaveApplicationFileNamed(std::string_view answer);

// Outcomes of a load; the messages name the file.
namespace application_file {
inline constexpr int16_t kOk = 0;
inline constexpr int16_t kMissing = 1;    // cannot be opened
inline constexpr int16_t kBadRecord = 2;  // no whole record, or counts beyond the tables
}  // namespace application_file
std::string ApplicationFileErrorText(int16_t error, std::string_view path);

// Reads the file at a complete DOS path into AppState and compiles its
// formula. FitState and ReservedFlag become 1 and DefaultDrive stays as it
// is, whatever the file says. Nothing changes on an error.
int16_t ReadApplicationFile(std::string_view path);
// The outcome of the save; a failed one leaves the old file as it was.
DataFileWrite WriteApplicationFile(std::string_view path);

}  // namespace korvelan

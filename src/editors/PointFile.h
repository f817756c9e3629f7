#pragma once
// Loading and saving the point table as a ".DAT" text file, from the
// CHARGER and SAUVER buttons of the point editor.

#include <cstdint>
#include <string>
#include <string_view>

#include "editors/DataFileWrite.h"

namespace korvelan {

// Ask for the file with the file selector, then load or save it.
void LoadPointFile();
void SavePointFile();

// The same once the name is known (the selector's answer): completed with
// ".DAT" and the default drive, upper case on save only. An empty name does
// nothing. Messages go to the cleared screen and wait for a key or a click;
// a save that cannot be made or written says so there.
void LoadPointFileNamed(std::string_view answer);
void SavePointFileNamed(std::string_view answer);

// Outcomes of a load, with their messages.
namespace point_file {
inline constexpr int16_t kOk = 0;
inline constexpr int16_t kMissing = 1;          // cannot be opened
inline constexpr int16_t kBadCount = 2;         // count line unreadable
inline constexpr int16_t kCountOutOfRange = 3;  // not 1..100
inline constexpr int16_t kBadPoint = 4;         // a point line unreadable or missing
}  // namespace point_file
std::string PointFileErrorText(int16_t error);

// Reads the file at a complete DOS path into AppState's point table. After a
// count error the table is empty; after a bad point line it holds the points
// read before it.
int16_t ReadPointFile(std::string_view path);
// Writes the point table. A save that fails leaves the old file as it was.
DataFileWrite WritePointFile(std::string_view path);

}  // namespace korvelan

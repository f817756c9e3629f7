#pragma once
// Saving the point, coefficient, function and application files: how a save
// ended, and the message the user gets for it. The file system writes a new
// file beside the old one and puts it in its place only once all of it is
// on the disk, so a failed save always leaves the old file as it was.

#include <cstdint>
#include <span>
#include <string_view>

namespace korvelan {

enum class DataFileWrite {
  kWritten,
  kNotCreated,  // no file can be made under that name (name, drive, read-only file)
  kNotWritten,  // the disk refused the contents (full, protected, failing)
};

// The message a user gets for a save that failed, on the line of the cursor
// then "taper une touche", waiting for a key or a click.
inline constexpr std::string_view kWriteErrorText = "Erreur d'ecriture : disque plein ou protege";

// Writes `record` as the whole file, a typed file of one record.
DataFileWrite WriteOneRecordFile(std::string_view path, std::span<const uint8_t> record);

// The outcome of a save from the results of its writes and of the Close.
DataFileWrite WriteOutcome(bool all_written, uint16_t close_error);

// Nothing for kWritten; "nom de fichier incorrect" when the file could not
// be made; the write error message when its contents did not reach the disk.
void ReportDataFileWrite(DataFileWrite outcome);

}  // namespace korvelan

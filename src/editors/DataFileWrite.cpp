/*
 * Writes a one-record file, reduces the results of the write and the close to one outcome, and
 * turns that outcome into the user's message. A file that could not be created is kept apart
 * because it gets a different message.
 */
#include "editors/DataFileWrite.h"

#include "editors/EditorInput.h"
#include "platform/Machine.h"

namespace korvelan {

DataFileWrite WriteOneRecordFile(std::string_view path, std::span<const uint8_t> record) {
  TypedFile file;
  if (file.Create(dosFs(), path, record.size()) != dos_error::kOk)
    return DataFileWrite::kNotCreated;
  const bool written = file.Write(record) == dos_error::kOk;
  // Close is an argument here, so it runs after a failed write too, and an error from it alone
  // makes the save count as not written.
  return WriteOutcome(written, file.Close());
}

DataFileWrite WriteOutcome(bool all_written, uint16_t close_error) {
  return all_written && close_error == dos_error::kOk ? DataFileWrite::kWritten
                                                      : DataFileWrite::kNotWritten;
}

void ReportDataFileWrite(DataFileWrite outcome) {
  switch (outcome) {
    case DataFileWrite::kWritten:
      return;
    case DataFileWrite::kNotCreated:
      ReportCreateError();
      return;
    case DataFileWrite::kNotWritten:
      crt().WriteLn(kWriteErrorText);
      crt().Write("taper une touche");
      WaitForKeyOrClick();
      return;
  }
}

}  // namespace korvelan

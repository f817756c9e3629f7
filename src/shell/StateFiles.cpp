#include "shell/StateFiles.h"

#include <array>
#include <cstdint>
#include <span>

#include "platform/Machine.h"
#include "shell/AppState.h"
#include "shell/StateRecord.h"

namespace korvelan {

namespace {

constexpr std::string_view kStateTempName = "FONC-DE.TMP";
constexpr std::string_view kEquationTempName = "EQUADIF.TMP";

// Writes one record under `temp_name`, then renames it over `name`. On any
// failure the old file stays as it was and the temporary one is removed.
void WriteOneRecordSafely(std::string_view name, std::string_view temp_name,
                          std::span<const uint8_t> record) {
  DosFs& fs = dosFs();
  TypedFile file;
  if (file.Create(fs, temp_name, record.size()) != dos_error::kOk) return;
  uint16_t error = file.Write(record);
  const uint16_t close_error = file.Close();
  if (error == dos_error::kOk) error = close_error;
  if (error == dos_error::kOk) error = fs.Rename(temp_name, name);
  if (error != dos_error::kOk) fs.Erase(temp_name);
}

}  // namespace

void SaveState() {
  AppState& state = App();
  RefreshStateRecord(state);
  WriteOneRecordSafely(kStateFileName, kStateTempName, state.StateRecord);
  const auto equations = MakeEquationRecord(state);
  WriteOneRecordSafely(kEquationFileName, kEquationTempName, equations);
}

}  // namespace korvelan

#include "state/StateFiles.h"

#include <array>
#include <cstdint>
#include <span>

#include "platform/Machine.h"
#include "state/AppState.h"
#include "state/StateRecord.h"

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

// Reads the first record of a typed file; false when the file cannot be
// opened or the record is short.
template <size_t N>
bool ReadOneRecord(std::string_view name, std::array<uint8_t, N>& record) {
  TypedFile file;
  if (file.Open(dosFs(), name, N) != dos_error::kOk) return false;
  const bool read = file.Read(record) == dos_error::kOk;
  file.Close();
  return read;
}

}  // namespace

void ReadStateFiles(AppState& state) {
  std::array<uint8_t, kStateRecordSize> record{};
  if (!ReadOneRecord(kStateFileName, record) || !TakeStateRecord(record, state))
    SetEmptyStateItems(state);

  std::array<uint8_t, kEquationRecordSize> equations{};
  if (ReadOneRecord(kEquationFileName, equations)) {
    TakeEquationRecord(equations, state);
  } else {
    state.OdeText1.clear();
    state.OdeText2.clear();
    state.OdeTextN.clear();
    state.OdeOrder = 0;
  }
}

void SaveState() {
  AppState& state = App();
  RefreshStateRecord(state);
  WriteOneRecordSafely(kStateFileName, kStateTempName, state.StateRecord);
  const auto equations = MakeEquationRecord(state);
  WriteOneRecordSafely(kEquationFileName, kEquationTempName, equations);
}

}  // namespace korvelan

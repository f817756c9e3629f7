#include "state/StateFiles.h"

#include <array>
#include <cstdint>
#include <span>

#include "platform/Machine.h"
#include "state/AppState.h"
#include "state/StateRecord.h"

namespace korvelan {

namespace {

// Writes one record as the whole file. The file system writes it beside the
// old file and renames it over it, so on any failure the old file stays as
// it was. The DOS error of the first step that failed.
uint16_t WriteOneRecord(std::string_view name, std::span<const uint8_t> record) {
  TypedFile file;
  if (uint16_t error = file.Create(dosFs(), name, record.size())) return error;
  if (uint16_t error = file.Write(record)) return error;  // the file is discarded
  return file.Close();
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

uint16_t SaveState() {
  AppState& state = App();
  RefreshStateRecord(state);
  const uint16_t state_error = WriteOneRecord(kStateFileName, state.StateRecord);
  const auto equations = MakeEquationRecord(state);
  const uint16_t equation_error = WriteOneRecord(kEquationFileName, equations);
  return state_error != dos_error::kOk ? state_error : equation_error;
}

}  // namespace korvelan

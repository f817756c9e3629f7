// Start-up's reading of the saved state (see StateFiles.h).
#include "shell/StateFiles.h"

#include <array>
#include <cstdint>

#include "formula/Compiler.h"
#include "output/PrinterSetup.h"
#include "platform/Machine.h"
#include "shell/AppState.h"
#include "shell/StateRecord.h"

namespace korvelan {

namespace {

// The title screen stays up this long while the state is read.
constexpr int kTitlePause_ms = 2000;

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

void RestoreState() {
  AppState& state = App();
  timer().Delay(kTitlePause_ms);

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

  // An empty or faulty formula simply leaves F unusable, which the flags
  // already say: the error is not looked at here.
  int16_t error = 0;
  CompileFunction(state.FormulaText, state.CoefficientCount, error);

  LoadPrinterSetup();
}

}  // namespace korvelan

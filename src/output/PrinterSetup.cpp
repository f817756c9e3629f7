#include "output/PrinterSetup.h"

#include "platform/Machine.h"
#include "state/AppState.h"

namespace korvelan {

namespace {

std::string Bytes(std::initializer_list<uint8_t> bytes) {
  std::string text;
  for (uint8_t b : bytes) text.push_back(static_cast<char>(b));
  return text;
}

}  // namespace

std::array<std::string, 4> DefaultPrinterSetup() {
  return {
      Bytes({27, 64, 27, 65, 7, 27, 108, 4}),
      Bytes({27, 90, 64, 6}),
      Bytes({27, 64, 27, 65, 6, 27, 108, 6}),
      Bytes({89, 32, 3}),
  };
}

void LoadPrinterSetup() {
  auto& setup = App().PrinterSetup;
  TextFile file;
  if (file.Open(dosFs(), kPrinterSetupFileName) == dos_error::kOk) {
    // A file with fewer lines gives empty strings for the missing ones.
    for (std::string& line : setup) file.ReadLine(line, kPrinterSetupLineLength);
    file.Close();
    return;
  }
  setup = DefaultPrinterSetup();
  // A file that cannot be created is not reported: the defaults are in use.
  if (file.Create(dosFs(), kPrinterSetupFileName) != dos_error::kOk) return;
  for (const std::string& line : setup) file.WriteLine(line);
  file.Close();
}

}  // namespace korvelan

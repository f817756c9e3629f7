#include "editors/CoefficientFile.h"

#include "editors/CoefficientEditor.h"
#include "editors/CoefficientRecord.h"
#include "editors/DataFileName.h"
#include "editors/DataFileWrite.h"
#include "editors/EditorInput.h"
#include "platform/Machine.h"
#include "platform/Real6.h"
#include "state/AppState.h"
#include "ui/FileSelector.h"

namespace korvelan {

namespace {

constexpr std::string_view kExtension = ".COE";

struct CoefficientFileMessage {
  int16_t error;
  std::string_view text;
};

constexpr CoefficientFileMessage kMessages[] = {
    {coefficient_file::kMissing, "Fichier Introuvable"},
    {coefficient_file::kBadRecord, "Erreur chargement"},
    {coefficient_file::kMismatch, "Les coefficients ne correspondent pas a F"},
};

std::string CompleteName(std::string_view answer) {
  return CompleteDataFileName(answer, kExtension, true, App().DefaultDrive);
}

}  // namespace

// An error number that is not in the table, kOk included, gives an empty text.
std::string CoefficientFileErrorText(int16_t error) {
  for (const CoefficientFileMessage& m : kMessages)
    if (m.error == error) return std::string(m.text);
  return {};
}

int16_t ReadCoefficientFile(std::string_view path) {
  TypedFile file;
  // The file is a typed file of 50-byte records: the first one is read,
  // whatever follows it.
  if (file.Open(dosFs(), path, kCoefficientRecordSize) != dos_error::kOk)
    return coefficient_file::kMissing;
  CoefficientRecord record{};
  const bool read = file.Read(record) == dos_error::kOk;
  file.Close();
  if (!read) return coefficient_file::kBadRecord;

  AppState& app = App();
  // A count outside 0..6 can never be the count of F.
  if (GetInt16(record, 0) != app.CoefficientCount) return coefficient_file::kMismatch;
  DecodedCoefficients decoded;
  if (!DecodeCoefficientRecord(record, decoded)) return coefficient_file::kBadRecord;
  for (int k = 1; k <= decoded.n; ++k) {
    app.Coefficients[k] = decoded.values[k];
    app.CoefficientFixed[k] = decoded.flags[k];
  }
  MarkFitStale(app);
  return coefficient_file::kOk;
}

DataFileWrite WriteCoefficientFile(std::string_view path) {
  const AppState& app = App();
  const CoefficientRecord record =
      EncodeCoefficientRecord(app.CoefficientCount, app.Coefficients, app.CoefficientFixed);
  return WriteOneRecordFile(path, record);
}

void LoadCoefficientFileNamed(std::string_view answer) {
  // Returns before ClrScr, so an empty answer leaves the screen as it is.
  if (answer.empty()) return;
  crt().ClrScr();
  const int16_t error = ReadCoefficientFile(CompleteName(answer));
  if (error != coefficient_file::kOk) {
    ReportFileError(CoefficientFileErrorText(error));
    return;
  }
  CoefficientEditor();
}

void SaveCoefficientFileNamed(std::string_view answer) {
  if (answer.empty()) return;
  crt().ClrScr();
  const std::optional<std::string> path = SaveDataFileName(answer, kExtension, App().DefaultDrive);
  ReportDataFileWrite(path ? WriteCoefficientFile(*path) : DataFileWrite::kNotCreated);
}

void LoadCoefficientFile() {
  std::string answer;
  FileSelector("CHARGEMENT DES COEFFICIENTS", "*.COE", 0x0F, answer);
  LoadCoefficientFileNamed(answer);
}

void SaveCoefficientFile() {
  std::string answer;
  FileSelector("SAUVEGARDE DES COEFFICIENTS", "*.COE", 0x07, answer);
  SaveCoefficientFileNamed(answer);
}

}  // namespace korvelan

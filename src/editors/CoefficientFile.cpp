/*
 * Moves the coefficients between AppState and a ".COE" file. The selector's answer is completed to
 * a DOS path, and the record is then read and checked or encoded and written. A load checks the
 * size, then the count, then the contents, and copies into AppState only after all three have
 * passed. A successful load opens the coefficient editor, and a failed one shows its message and
 * stops.
 */
#include "editors/CoefficientFile.h"

#include "editors/CoefficientEditor.h"
#include "editors/CoefficientRecord.h"
#include "editors/DataFileName.h"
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

// Reads the whole file byte by byte, one more than a record, so that a file
// longer than one record is told apart from a record that is exactly there.
bool ReadExactRecord(TypedFile& file, CoefficientRecord& record) {
  size_t size = 0;
  uint8_t byte = 0;
  // Stops once 51 bytes have been counted, so a long file is not read to its end. The extra byte
  // is counted but not stored, as record has no room for it; a file of 49 bytes ends the loop with
  // size 49 and is refused as well.
  while (size <= kCoefficientRecordSize &&
         file.Read(std::span<uint8_t>(&byte, 1)) == dos_error::kOk) {
    if (size < kCoefficientRecordSize) record[size] = byte;
    ++size;
  }
  return size == kCoefficientRecordSize;
}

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
  // Opened with a record size of 1 because ReadExactRecord takes single bytes.
  if (file.Open(dosFs(), path, 1) != dos_error::kOk) return coefficient_file::kMissing;
  CoefficientRecord record{};
  const bool read = ReadExactRecord(file, record);
  file.Close();
  if (!read) return coefficient_file::kBadRecord;

  AppState& app = App();
  // A count outside 0..6 can never be the count of F.
  if (GetInt16(record, 0) != app.CoefficientCount) return coefficient_file::kMismatch;
  // The count has been compared before the flags are looked at, so a file made for another number
  // of coefficients reports kMismatch even if its flags are damaged too. Decoding goes into a
  // separate struct, which keeps AppState unchanged on a bad flag.
  DecodedCoefficients decoded;
  if (!DecodeCoefficientRecord(record, decoded)) return coefficient_file::kBadRecord;
  // Entries above decoded.n keep what they held.
  for (int k = 1; k <= decoded.n; ++k) {
    app.Coefficients[k] = decoded.values[k];
    app.CoefficientFixed[k] = decoded.flags[k];
  }
  // A fit made with the previous coefficients no longer matches the loaded ones.
  MarkFitStale(app);
  return coefficient_file::kOk;
}

bool WriteCoefficientFile(std::string_view path) {
  const AppState& app = App();
  const CoefficientRecord record =
      EncodeCoefficientRecord(app.CoefficientCount, app.Coefficients, app.CoefficientFixed);
  TypedFile file;
  if (file.Create(dosFs(), path, kCoefficientRecordSize) != dos_error::kOk) return false;
  file.Write(record);
  file.Close();
  return true;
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
  if (!WriteCoefficientFile(CompleteName(answer))) ReportCreateError();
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

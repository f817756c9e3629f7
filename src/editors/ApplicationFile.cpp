#include "editors/ApplicationFile.h"

#include "editors/ApplicationRecord.h"
#include "editors/DataFileName.h"
#include "editors/DataFileWrite.h"
#include "editors/EditorInput.h"
#include "formula/Compiler.h"
#include "platform/Machine.h"
#include "state/AppState.h"
#include "ui/FileSelector.h"

namespace korvelan {

namespace {

constexpr std::string_view kExtension = ".GEN";

// Each message is the text before the file name and the text after it.
struct ApplicationFileMessage {
  int16_t error;
  std::string_view before_name;
  std::string_view after_name;
};

// There is no entry for kOk, for which ApplicationFileErrorText returns an empty string.
constexpr ApplicationFileMessage kMessages[] = {
    {application_file::kMissing, "Le fichier ", " n'est pas trouve"},
    {application_file::kBadRecord, "Erreur dans le fichier ", ""},
};

std::string CompleteName(std::string_view answer) {
  return CompleteDataFileName(answer, kExtension, true, App().DefaultDrive);
}

// Relies on counts already checked by DecodeApplicationRecord, since they bound the indexes into
// the state's tables. Elements beyond the counts keep their former values, so readers of the state
// must respect the counts.
void TakeContents(const ApplicationContents& contents, AppState& app) {
  app.FunctionMissing = contents.FunctionMissing;
  app.CoefficientsMissing = contents.CoefficientsMissing;
  app.PointsMissing = contents.PointsMissing;
  // No fit result is restored, and the reserved flag is always 1.
  MarkFitStale(app);
  app.ReservedFlag = 1;
  app.CoefficientCount = contents.CoefficientCount;
  app.FormulaText = contents.FormulaText;
  app.PointCount = contents.PointCount;
  for (int i = 1; i <= contents.PointCount; ++i) {
    app.PointX[i] = contents.PointX[i];
    app.PointY[i] = contents.PointY[i];
  }
  for (int k = 1; k <= contents.CoefficientCount; ++k) {
    app.Coefficients[k] = contents.Coefficients[k];
    app.CoefficientFixed[k] = contents.CoefficientFixed[k];
  }
}

}  // namespace

std::string ApplicationFileErrorText(int16_t error, std::string_view path) {
  for (const ApplicationFileMessage& m : kMessages)
    if (m.error == error)
      return std::string(m.before_name) + std::string(path) + std::string(m.after_name);
  return {};
}

int16_t ReadApplicationFile(std::string_view path) {
  TypedFile file;
  if (file.Open(dosFs(), path, kApplicationRecordSize) != dos_error::kOk)
    return application_file::kMissing;
  ApplicationRecord record{};
  const bool read = file.Read(record) == dos_error::kOk;
  // Closed before the outcome is examined, so the bad record path releases the file too.
  file.Close();
  ApplicationContents contents;
  // The order matters: a record that was not fully read is never decoded.
  if (!read || !DecodeApplicationRecord(record, contents)) return application_file::kBadRecord;

  AppState& app = App();
  TakeContents(contents, app);
  // The flags from the file decide what the menu allows; the compiler only
  // prepares F and counts its coefficients.
  int16_t error = 0;
  // Has to follow TakeContents, which supplies the formula. The value left in error does not
  // change the outcome: the load still returns kOk.
  CompileFunction(app.FormulaText, app.CoefficientCount, error);
  return application_file::kOk;
}

DataFileWrite WriteApplicationFile(std::string_view path) {
  const ApplicationRecord record = EncodeApplicationRecord(App());
  return WriteOneRecordFile(path, record);
}

void LoadApplicationFileNamed(std::string_view answer) {
  // The callers start with an empty answer, so a selector that leaves it untouched ends here,
  // before the screen is cleared.
  if (answer.empty()) return;
  crt().ClrScr();
  const std::string path = CompleteName(answer);
  const int16_t error = ReadApplicationFile(path);
  if (error != application_file::kOk) {
    crt().ClrScr();
    ReportFileError(ApplicationFileErrorText(error, path));
  }
}

void SaveApplicationFileNamed(std::string_view answer) {
  if (answer.empty()) return;
  crt().ClrScr();
  const std::optional<std::string> path = SaveDataFileName(answer, kExtension, App().DefaultDrive);
  ReportDataFileWrite(path ? WriteApplicationFile(*path) : DataFileWrite::kNotCreated);
}

void LoadApplicationFile() {
  std::string answer;
  FileSelector("CHARGEMENT DE L'APPLICATION", "*.GEN", 0x0F, answer);
  LoadApplicationFileNamed(answer);
}

void SaveApplicationFile() {
  std::string answer;
  FileSelector("SAUVEGARDE DE L'APPLICATION", "*.GEN", 0x07, answer);
  SaveApplicationFileNamed(answer);
}

}  // namespace korvelan

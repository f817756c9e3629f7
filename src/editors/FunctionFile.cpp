#include "editors/FunctionFile.h"

#include "editors/CoefficientEditor.h"
#include "editors/DataFileName.h"
#include "editors/DataFileWrite.h"
#include "editors/EditorInput.h"
#include "editors/FunctionRecord.h"
#include "formula/Compiler.h"
#include "platform/Machine.h"
#include "platform/Real6.h"
#include "state/AppState.h"
#include "ui/FileSelector.h"

namespace korvelan {

namespace {

constexpr std::string_view kExtension = ".FON";
// Where the record holds its coefficient count (see FunctionRecord.h).
constexpr size_t kFunctionCountOffset = 102;

struct FunctionFileMessage {
  int16_t error;
  std::string_view text;
};

constexpr FunctionFileMessage kMessages[] = {
    {function_file::kMissing, "Fichier Introuvable"},
    {function_file::kBadRecord, "Erreur chargement"},
    {function_file::kNotCompiled, "Erreur compilation"},
    {function_file::kMismatch, "Les coefficients ne correspondent pas a F"},
};

std::string CompleteName(std::string_view answer) {
  return CompleteDataFileName(answer, kExtension, true, App().DefaultDrive);
}

// Compiling the file's text replaced the compiled formula: the current F
// gets it back. An empty text has nothing to compile (F is missing then).
void RecompileCurrentFormula() {
  AppState& app = App();
  if (app.FormulaText.empty()) return;
  int16_t error = 0;
  // The count is an output of the compiler and goes straight into AppState here, while a load
  // keeps it in a local first.
  CompileFunction(app.FormulaText, app.CoefficientCount, error);
}

}  // namespace

// Codes without an entry, kOk among them, give an empty string.
std::string FunctionFileErrorText(int16_t error) {
  for (const FunctionFileMessage& m : kMessages)
    if (m.error == error) return std::string(m.text);
  return {};
}

int16_t ReadFunctionFile(std::string_view path) {
  TypedFile file;
  if (file.Open(dosFs(), path, kFunctionRecordSize) != dos_error::kOk)
    return function_file::kMissing;
  FunctionRecord record{};
  const bool read = file.Read(record) == dos_error::kOk;
  file.Close();
  if (!read) return function_file::kBadRecord;
  // A count outside 0..6 is read like any other: the compiler's count can
  // never match it, so the file is refused as not matching its F.
  const int16_t stored_count = GetInt16(record, kFunctionCountOffset);
  const bool count_in_range = stored_count >= 0 && stored_count <= kMaxCoefficients;
  if (!count_in_range) PutInt16(record, kFunctionCountOffset, 0);
  FunctionContents contents;
  if (!DecodeFunctionRecord(record, contents)) return function_file::kBadRecord;
  contents.CoefficientCount = stored_count;

  // The count found by the compiler stays local until the file is taken,
  // so a refused file leaves CoefficientCount alone even when there is no
  // current formula to compile again.
  std::string text = contents.FormulaText;
  int16_t count = 0;
  int16_t error = 0;
  CompileFunction(text, count, error);
  if (error != 0) {
    RecompileCurrentFormula();
    return function_file::kNotCompiled;
  }
  if (count != contents.CoefficientCount) {
    RecompileCurrentFormula();
    return function_file::kMismatch;
  }

  AppState& app = App();
  app.CoefficientsMissing = contents.CoefficientsMissing;
  app.FunctionMissing = contents.FunctionMissing;
  app.FormulaText = text;
  app.CoefficientCount = count;
  for (int k = 1; k <= count; ++k) {
    app.Coefficients[k] = contents.Coefficients[k];
    app.CoefficientFixed[k] = contents.CoefficientFixed[k];
  }
  MarkFitStale(app);
  return function_file::kOk;
}

DataFileWrite WriteFunctionFile(std::string_view path) {
  const FunctionRecord record = EncodeFunctionRecord(App());
  return WriteOneRecordFile(path, record);
}

void LoadFunctionFileNamed(std::string_view answer) {
  if (answer.empty()) return;
  crt().ClrScr();
  const int16_t error = ReadFunctionFile(CompleteName(answer));
  if (error != function_file::kOk) {
    ReportFileError(FunctionFileErrorText(error));
    return;
  }
  CoefficientEditor();
}

void SaveFunctionFileNamed(std::string_view answer) {
  if (answer.empty()) return;
  crt().ClrScr();
  const std::optional<std::string> path = SaveDataFileName(answer, kExtension, App().DefaultDrive);
  ReportDataFileWrite(path ? WriteFunctionFile(*path) : DataFileWrite::kNotCreated);
}

void LoadFunctionFile() {
  // Starts empty, so a selector that leaves it untouched makes the load do nothing.
  std::string answer;
  FileSelector("CHARGEMENT DE LA FONCTION", "*.FON", 0x0F, answer);
  LoadFunctionFileNamed(answer);
}

void SaveFunctionFile() {
  std::string answer;
  FileSelector("SAUVEGARDE DE LA FONCTION", "*.FON", 0x07, answer);
  SaveFunctionFileNamed(answer);
}

}  // namespace korvelan

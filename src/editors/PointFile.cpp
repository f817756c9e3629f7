#include "editors/PointFile.h"

#include "editors/DataFileName.h"
#include "editors/DataFileWrite.h"
#include "editors/EditorInput.h"
#include "editors/PointFileFormat.h"
#include "platform/Machine.h"
#include "state/AppState.h"
#include "ui/FileSelector.h"
#include "ui/Input.h"

namespace korvelan {

namespace {

constexpr std::string_view kExtension = ".DAT";

struct PointFileMessage {
  int16_t error;
  std::string_view text;
};

constexpr PointFileMessage kMessages[] = {
    {point_file::kMissing, "Fichier Inexistant"},
    {point_file::kBadCount, "Erreur de lecture 1"},
    {point_file::kCountOutOfRange, "Nombre de points incorrect (entre 1 et 100 points svp)"},
    {point_file::kBadPoint, "Erreur de lecture 2"},
};

// Reads the lines of an open file. A line that is not there (the file ends
// before it) is unreadable, so a count larger than the lines is refused.
int16_t ReadPoints(TextFile& file) {
  AppState& app = App();
  std::string line;
  int16_t count = 0;
  if (file.ReadLine(line, kPointFileLineLength) != dos_error::kOk || !ParseCountLine(line, count)) {
    app.PointCount = 0;
    return point_file::kBadCount;
  }
  // A line of blanks parses as 0 and "101" fits the three characters allowed, so both are readable
  // and are refused here instead of as a bad count line.
  if (count < 1 || count > kMaxPoints) {
    app.PointCount = 0;
    return point_file::kCountOutOfRange;
  }
  // Set for the whole file first and cut back on a bad line: when the third of 5 point lines is
  // unreadable, PointCount ends at 2.
  app.PointCount = count;
  for (int i = 1; i <= count; ++i) {
    double x = 0, y = 0;
    if (file.ReadLine(line, kPointFileLineLength) != dos_error::kOk ||
        !ParsePointLine(line, x, y)) {
      // Only what was read stays: the table never mixes the file with
      // points left from before.
      app.PointCount = static_cast<int16_t>(i - 1);
      return point_file::kBadPoint;
    }
    app.PointX[i] = x;
    app.PointY[i] = y;
  }
  return point_file::kOk;
}

}  // namespace

std::string PointFileErrorText(int16_t error) {
  for (const PointFileMessage& m : kMessages)
    if (m.error == error) return std::string(m.text);
  // kOk has no entry in the list, so it gives an empty text, as does an unknown number.
  return {};
}

int16_t ReadPointFile(std::string_view path) {
  TextFile file;
  // A file that cannot be opened leaves the present table untouched, because nothing is stored
  // before ReadPoints.
  if (file.Open(dosFs(), path) != dos_error::kOk) return point_file::kMissing;
  const int16_t error = ReadPoints(file);
  file.Close();
  return error;
}

DataFileWrite WritePointFile(std::string_view path) {
  const AppState& app = App();
  TextFile file;
  if (file.Create(dosFs(), path) != dos_error::kOk) return DataFileWrite::kNotCreated;
  bool written = file.WriteLine(FormatCountLine(app.PointCount)) == dos_error::kOk;
  for (int i = 1; written && i <= app.PointCount && i <= kMaxPoints; ++i)
    written = file.WriteLine(FormatPointLine(app.PointX[i], app.PointY[i])) == dos_error::kOk;
  // The first failed write stops the loop, but the file is closed all the same, and the result of
  // closing counts in the outcome too.
  return WriteOutcome(written, file.Close());
}

void LoadPointFileNamed(std::string_view answer) {
  if (answer.empty()) return;
  // Cleared before reading so that an error message stands alone; a load that succeeds writes
  // nothing.
  crt().ClrScr();
  const std::string path = CompleteDataFileName(answer, kExtension, false, App().DefaultDrive);
  const int16_t error = ReadPointFile(path);
  if (error != point_file::kOk) ReportFileError(PointFileErrorText(error));
}

void SavePointFileNamed(std::string_view answer) {
  if (answer.empty()) return;
  const std::optional<std::string> path = SaveDataFileName(answer, kExtension, App().DefaultDrive);
  ReportDataFileWrite(path ? WritePointFile(*path) : DataFileWrite::kNotCreated);
}

void LoadPointFile() {
  std::string answer;
  FileSelector("CHARGEMENT DE LA TABLE DE POINTS", "*.DAT", 0x0F, answer);
  LoadPointFileNamed(answer);
}

void SavePointFile() {
  std::string answer;
  FileSelector("SAUVEGARDE DE LA TABLE DE POINTS", "*.DAT", 0x07, answer);
  SetTextCursor(true);
  // The selector's display must go before SavePointFileNamed reports, since that function does not
  // clear the screen itself.
  crt().ClrScr();
  SavePointFileNamed(answer);
}

}  // namespace korvelan

#include "batch/BatchFiles.h"

#include <cctype>

#include "batch/BatchData.h"
#include "batch/BatchReport.h"
#include "editors/ApplicationRecord.h"
#include "editors/CoefficientRecord.h"
#include "formula/Evaluator.h"
#include "output/HostFileWrite.h"
#include "state/AppState.h"

namespace korvelan::batch {

namespace {

// A record of the program's files as the bytes it holds.
template <class Record>
std::string_view AsBytes(const Record& record) {
  return std::string_view(reinterpret_cast<const char*>(record.data()), record.size());
}

}  // namespace

std::string FileExtension(const std::string& path) {
  const size_t dot = path.rfind('.');
  const size_t slash = path.rfind('/');
  // A dot before the last slash belongs to a directory: "run.1/fit" has no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string ext = path.substr(dot);
  // The cast to unsigned char is needed because toupper is undefined for negative char values,
  // such as the bytes of an accented name.
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return ext;
}

BatchError CannotWrite(const std::string& path, int error) {
  std::string line = "Impossible d'écrire le fichier " + path;
  if (error != 0) line += " (" + HostWriteReason(error) + ")";
  return Fail(kExitCannotWrite, line + ".");
}

BatchError WriteOutputFile(const std::string& path, std::string_view bytes) {
  const int error = ReplaceHostFile(path, bytes);
  return error == 0 ? BatchError{} : CannotWrite(path, error);
}

BatchError WriteResiduals(const std::string& path, const FitOutcome& o) {
  // The set's number with several sets, the shift of x with errors in x.
  const bool sets = !o.sets.empty();
  std::string text = std::string("# ") + (sets ? "jeu " : "") +
                     (o.errors_in_x ? "x y F(x+delta) residu delta\n" : "x y F(x) residu\n");
  for (const ResidualRow& row : o.residuals) {
    if (sets) text += std::to_string(row.set) + " ";
    text += FormatNumber(row.x) + " " + FormatNumber(row.y) + " ";
    text += row.error == 0 ? FormatNumber(row.f) + " " + FormatNumber(row.y - row.f)
                           : "erreur " + std::to_string(row.error) + " -";
    if (o.errors_in_x) text += " " + FormatNumber(row.shift);
    text += "\n";
  }
  return WriteOutputFile(path, text);
}

BatchError SaveCoefficients(const std::string& path, const FitOutcome& o) {
  const std::string ext = FileExtension(path);
  if (ext != ".COE" && ext != ".GEN")
    return Fail(kExitBadOption, "--save : le nom doit finir par .GEN ou .COE (" + path + ").");
  if (!o.program_files)
    return Fail(kExitMethodRefused,
                "--save : les fichiers du programme ne tiennent que les coefficients A à F, dans "
                "cet ordre, d'une formule du programme et d'un seul jeu de données.");
  const CoefficientSetup& c = o.program;
  if (ext == ".COE") {
    const CoefficientRecord record = EncodeCoefficientRecord(c.count, c.value, c.fixed);
    return WriteOutputFile(path, AsBytes(record));
  }
  if (o.residuals.size() > static_cast<size_t>(kMaxPoints))
    return Fail(kExitMethodRefused, "--save : un fichier d'application tient au plus " +
                                        std::to_string(kMaxPoints) + " points.");
  AppState state;
  state.FormulaText = c.formula;
  state.FunctionMissing = 0;
  state.CoefficientsMissing = 0;
  state.PointsMissing = o.residuals.size() < 2 ? 1 : 0;
  state.FitState = o.verdict == Verdict::kFailed ? fit_state::kFailed : fit_state::kAccepted;
  state.CoefficientCount = c.count;
  state.PointCount = static_cast<int16_t>(o.residuals.size());
  for (size_t i = 0; i < o.residuals.size(); ++i) {
    state.PointX[i + 1] = o.residuals[i].x;
    state.PointY[i + 1] = o.residuals[i].y;
  }
  state.Coefficients = c.value;
  state.CoefficientFixed = c.fixed;
  const ApplicationRecord record = EncodeApplicationRecord(state);
  return WriteOutputFile(path, AsBytes(record));
}

}  // namespace korvelan::batch

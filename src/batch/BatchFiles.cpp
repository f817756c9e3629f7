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
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string ext = path.substr(dot);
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
  std::string text = "# x y F(x) residu\n";
  for (size_t i = 0; i < o.x.size(); ++i) {
    int16_t error = 0;
    const double f =
        EvaluateFormula(TheCompiledFormula(), 0, o.x[i], &o.coefficients.value[1], error);
    text += FormatNumber(o.x[i]) + " " + FormatNumber(o.y[i]) + " ";
    text += error == 0 ? FormatNumber(f) + " " + FormatNumber(o.y[i] - f)
                       : "erreur " + std::to_string(error) + " -";
    text += "\n";
  }
  return WriteOutputFile(path, text);
}

BatchError SaveCoefficients(const std::string& path, const FitOutcome& o) {
  const std::string ext = FileExtension(path);
  const CoefficientSetup& c = o.coefficients;
  if (ext == ".COE") {
    const CoefficientRecord record = EncodeCoefficientRecord(c.count, c.value, c.fixed);
    return WriteOutputFile(path, AsBytes(record));
  }
  if (ext != ".GEN")
    return Fail(kExitBadOption, "--save : le nom doit finir par .GEN ou .COE (" + path + ").");
  if (o.x.size() > static_cast<size_t>(kMaxPoints))
    return Fail(kExitMethodRefused, "--save : un fichier d'application tient au plus " +
                                        std::to_string(kMaxPoints) + " points.");
  AppState state;
  state.FormulaText = c.formula;
  state.FunctionMissing = 0;
  state.CoefficientsMissing = 0;
  state.PointsMissing = o.x.size() < 2 ? 1 : 0;
  state.FitState = o.verdict == Verdict::kFailed ? fit_state::kFailed : fit_state::kAccepted;
  state.CoefficientCount = c.count;
  state.PointCount = static_cast<int16_t>(o.x.size());
  for (size_t i = 0; i < o.x.size(); ++i) {
    state.PointX[i + 1] = o.x[i];
    state.PointY[i + 1] = o.y[i];
  }
  state.Coefficients = c.value;
  state.CoefficientFixed = c.fixed;
  const ApplicationRecord record = EncodeApplicationRecord(state);
  return WriteOutputFile(path, AsBytes(record));
}

}  // namespace korvelan::batch

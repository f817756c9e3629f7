#include "batch/BatchFiles.h"

#include <cctype>
#include <fstream>

#include "batch/BatchData.h"
#include "batch/BatchReport.h"
#include "editors/ApplicationRecord.h"
#include "editors/CoefficientRecord.h"
#include "formula/Evaluator.h"
#include "state/AppState.h"

namespace korvelan::batch {

std::string FileExtension(const std::string& path) {
  const size_t dot = path.rfind('.');
  const size_t slash = path.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string ext = path.substr(dot);
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return ext;
}

BatchError CannotWrite(const std::string& path) {
  return Fail(kExitCannotWrite, "Impossible d'écrire le fichier " + path + ".");
}

bool WriteHostFile(const std::string& path, const void* bytes, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
  out.close();
  return static_cast<bool>(out);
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
  return WriteHostFile(path, text.data(), text.size()) ? BatchError{} : CannotWrite(path);
}

BatchError SaveCoefficients(const std::string& path, const FitOutcome& o) {
  const std::string ext = FileExtension(path);
  const CoefficientSetup& c = o.coefficients;
  if (ext == ".COE") {
    const CoefficientRecord record = EncodeCoefficientRecord(c.count, c.value, c.fixed);
    return WriteHostFile(path, record.data(), record.size()) ? BatchError{} : CannotWrite(path);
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
  return WriteHostFile(path, record.data(), record.size()) ? BatchError{} : CannotWrite(path);
}

}  // namespace korvelan::batch

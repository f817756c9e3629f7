#include "batch/BatchDiagnosticsReport.h"

#include <cmath>

#include "batch/BatchReport.h"

namespace korvelan::batch {

namespace {

std::string SpacedNames(const std::vector<std::string>& names) {
  if (names.empty()) return "-";
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : " ") + name;
  return text;
}

std::string JsonList(const std::vector<std::string>& items) {
  std::string j = "[";
  for (size_t i = 0; i < items.size(); ++i) j += (i ? ", " : "") + JsonString(items[i]);
  return j + "]";
}

std::string JsonFinite(double v) {
  return std::isfinite(v) ? FormatNumber(v) : "null";
}

}  // namespace

std::vector<std::string> DiagnosticsNotes(const FitOutcome& o) {
  return o.has_diagnostics ? o.diagnostics.notes : std::vector<std::string>{};
}

std::string DiagnosticsText(const FitOutcome& o) {
  if (!o.has_diagnostics) return "";
  const FitDiagnostics& d = o.diagnostics;
  std::string t;
  auto line = [&t](const std::string& key, const std::string& value) {
    t += key + " " + value + "\n";
  };
  line("termination", d.termination);
  line("evaluations", std::to_string(d.evaluations));
  line("max_gradient", FormatNumber(d.max_gradient));
  line("rank", std::to_string(d.rank));
  line("condition", FormatNumber(d.condition));
  line("undetermined", SpacedNames(d.undetermined));
  line("at_bound", SpacedNames(d.at_bound));
  for (const std::string& warning : d.warnings) line("warnings", warning);
  for (const std::string& note : d.notes) line("note", note);
  if (o.starts > 0) {
    line("starts", std::to_string(o.starts));
    line("starts_converged", std::to_string(o.starts_converged));
    line("starts_at_best", std::to_string(o.starts_at_best));
  }
  return t;
}

std::string DiagnosticsJson(const FitOutcome& o) {
  if (!o.has_diagnostics) return "";
  const FitDiagnostics& d = o.diagnostics;
  std::string j =
      ", \"termination\": " + JsonString(d.termination) +
      ", \"evaluations\": " + std::to_string(d.evaluations) +
      ", \"max_gradient\": " + JsonFinite(d.max_gradient) +
      ", \"rank\": " + std::to_string(d.rank) + ", \"condition\": " + JsonFinite(d.condition) +
      ", \"undetermined\": " + JsonList(d.undetermined) +
      ", \"at_bound\": " + JsonList(d.at_bound) + ", \"warnings\": " + JsonList(d.warnings);
  if (o.starts > 0)
    j += ", \"starts\": " + std::to_string(o.starts) +
         ", \"starts_converged\": " + std::to_string(o.starts_converged) +
         ", \"starts_at_best\": " + std::to_string(o.starts_at_best);
  return j;
}

}  // namespace korvelan::batch

#include "batch/BatchReport.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "batch/BatchDiagnosticsReport.h"
#include "batch/BatchVerdict.h"
#include "platform/Cp437.h"

namespace korvelan::batch {

namespace {

std::string JsonNumber(double v) {
  // JSON has no notation for NaN or infinity.
  return std::isfinite(v) ? FormatNumber(v) : "null";
}

const char* VerdictWord(Verdict v) {
  switch (v) {
    case Verdict::kConverged:
      return "converged";
    case Verdict::kDegenerate:
      return "degenerate";
    case Verdict::kDoubtful:
      return "doubtful";
    case Verdict::kFailed:
      break;
  }
  return "failed";
}

bool HasStderr(const FitOutcome& o, size_t p) {
  return o.has_statistics && o.statistics.has_correlation && !o.fixed[p] &&
         p < o.statistics.coefficient.size() && !ReportedAtBound(o, p);
}

double StandardError(const FitOutcome& o, size_t p) {
  return o.statistics.coefficient[p].standard_error;
}

// The adjusted parameters, in order: those of `names`, `correlation` and
// `covariance`.
std::vector<size_t> AdjustedOf(const FitOutcome& o) {
  std::vector<size_t> adjusted;
  for (size_t p = 0; p < o.names.size(); ++p)
    if (!o.fixed[p]) adjusted.push_back(p);
  return adjusted;
}

std::string JsonNames(const std::vector<std::string>& names) {
  std::string j = "[";
  for (size_t i = 0; i < names.size(); ++i) j += (i ? ", " : "") + JsonString(names[i]);
  return j + "]";
}

// A matrix of the adjusted parameters, or null without statistics.
template <class Entry>
std::string JsonMatrix(const FitOutcome& o, const std::vector<size_t>& adjusted, Entry&& entry) {
  if (!o.has_statistics || !o.statistics.has_correlation) return "null";
  std::string j = "[";
  for (size_t a = 0; a < adjusted.size(); ++a) {
    j += a ? ", [" : "[";
    for (size_t b = 0; b < adjusted.size(); ++b)
      // A coefficient on its bound has no error, nor covariance.
      j += (b ? ", " : "") + (ReportedAtBound(o, adjusted[a]) || ReportedAtBound(o, adjusted[b])
                                  ? std::string("null")
                                  : JsonNumber(entry(adjusted[a], adjusted[b])));
    j += "]";
  }
  return j + "]";
}

}  // namespace

std::string FormatNumber(double v) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  char buffer[32];
  // Without a precision, to_chars gives the shortest text that reads back exactly, at most 24
  // characters for a double. It adds no final zero, hence the string built from the two pointers.
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
  return ec == std::errc() ? std::string(buffer, end) : "nan";
}

std::vector<std::string> StatisticsNotes(const FitStatistics& s) {
  std::vector<std::string> notes;
  for (const std::string& line : s.messages) notes.push_back(Cp437ToUtf8(line));
  return notes;
}

std::string FormatSeventeen(double v) {
  char buffer[40];
  // Seventeen digits identify any double but are not the shortest: 0.1 comes out as
  // 0.10000000000000001, where FormatNumber gives 0.1.
  std::snprintf(buffer, sizeof buffer, "%.17g", v);
  return buffer;
}

std::string JsonString(const std::string& utf8) {
  std::string out = "\"";
  for (char c : utf8) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", static_cast<unsigned>(c));
      out += esc;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string FitReportText(const FitOutcome& o) {
  std::string t;
  auto line = [&t](const std::string& key, const std::string& value) {
    t += key + " " + value + "\n";
  };
  line("method", MethodName(o.method));
  line("status", VerdictWord(o.verdict));
  line("message", o.message);
  line("points", std::to_string(o.points));
  line("iterations", std::to_string(o.summary.passes));
  for (size_t p = 0; p < o.names.size(); ++p) {
    std::string value = FormatNumber(o.values[p]);
    if (o.fixed[p])
      value += " fixe";
    else
      value += " " + (HasStderr(o, p) ? FormatNumber(StandardError(o, p)) : std::string("-"));
    line(o.names[p], value);
  }
  if (!o.has_statistics) return t + DiagnosticsText(o);
  const FitStatistics& f = o.statistics;
  const std::vector<size_t> adjusted = AdjustedOf(o);
  if (f.has_correlation)
    for (size_t a = 0; a < adjusted.size(); ++a)
      for (size_t b = a + 1; b < adjusted.size(); ++b)
        if (!ReportedAtBound(o, adjusted[a]) && !ReportedAtBound(o, adjusted[b]))
          line("correlation", o.names[adjusted[a]] + " " + o.names[adjusted[b]] + " " +
                                  FormatNumber(f.correlation[adjusted[a]][adjusted[b]]));
  for (const std::string& note : StatisticsNotes(f)) line("note", note);
  line("rss", FormatNumber(f.rss));
  line("ndf", std::to_string(f.ndf));
  // Without a degree of freedom these two have no value.
  line("residual_sd", f.ndf > 0 ? FormatNumber(f.residual_sd) : "-");
  line("reduced_chi2", f.ndf > 0 ? FormatNumber(f.reduced_chi2) : "-");
  line("r2", FormatNumber(f.r_squared));
  line("distance", FormatNumber(o.distance));
  for (size_t s = 0; s < o.sets.size(); ++s) {
    const SetFigures& set = o.sets[s];
    line("set", std::to_string(s + 1) + " " + set.file + " " + std::to_string(set.points) + " " +
                    (set.has_rss ? FormatNumber(set.rss) : "-") + " " +
                    (set.has_r2 ? FormatNumber(set.r2) : "-"));
  }
  return t + DiagnosticsText(o);
}

std::string FitReportJson(const FitOutcome& o) {
  const FitStatistics& f = o.statistics;
  std::string j = "{\"method\": " + JsonString(MethodName(o.method)) +
                  ", \"status\": " + JsonString(VerdictWord(o.verdict)) +
                  ", \"message\": " + JsonString(o.message) +
                  ", \"points\": " + std::to_string(o.points) +
                  ", \"iterations\": " + std::to_string(o.summary.passes) + ", \"coefficients\": {";
  for (size_t p = 0; p < o.names.size(); ++p) {
    if (p > 0) j += ", ";
    j += JsonString(o.names[p]) + ": {\"value\": " + JsonNumber(o.values[p]) + ", \"stderr\": " +
         (HasStderr(o, p) ? JsonNumber(StandardError(o, p)) : std::string("null")) +
         ", \"fixed\": " + (o.fixed[p] ? "true" : "false") + "}";
  }
  const std::vector<size_t> adjusted = AdjustedOf(o);
  std::vector<std::string> adjusted_names;
  for (size_t p : adjusted) adjusted_names.push_back(o.names[p]);
  j += "}, \"coefficient_names\": " + JsonNames(o.names);
  j += ", \"names\": " + JsonNames(adjusted_names);
  j += ", \"correlation\": " + JsonMatrix(o, adjusted, [&](size_t a, size_t b) {
         return a == b ? 1.0 : f.correlation[a][b];
       });
  j += ", \"covariance\": " +
       JsonMatrix(o, adjusted, [&](size_t a, size_t b) { return f.covariance[a][b]; });
  auto figure = [&](const char* key, double v) {
    j += std::string(", \"") + key + "\": " + (o.has_statistics ? JsonNumber(v) : "null");
  };
  figure("rss", f.rss);
  j += ", \"ndf\": " + (o.has_statistics ? std::to_string(f.ndf) : std::string("null"));
  figure("residual_sd", f.ndf > 0 ? f.residual_sd : NAN);
  figure("reduced_chi2", f.ndf > 0 ? f.reduced_chi2 : NAN);
  figure("r2", f.r_squared);
  figure("distance", o.distance);
  j += DiagnosticsJson(o);
  j += ", \"notes\": [";
  {
    std::vector<std::string> notes =
        o.has_statistics ? StatisticsNotes(f) : std::vector<std::string>{};
    for (const std::string& note : DiagnosticsNotes(o)) notes.push_back(note);
    for (size_t i = 0; i < notes.size(); ++i) j += (i ? ", " : "") + JsonString(notes[i]);
  }
  j += "]";
  if (!o.sets.empty()) {
    j += ", \"sets\": [";
    for (size_t s = 0; s < o.sets.size(); ++s) {
      const SetFigures& set = o.sets[s];
      j += (s ? ", " : "") + std::string("{\"file\": ") + JsonString(set.file) +
           ", \"points\": " + std::to_string(set.points) +
           ", \"rss\": " + (set.has_rss ? JsonNumber(set.rss) : "null") +
           ", \"r2\": " + (set.has_r2 ? JsonNumber(set.r2) : "null") + "}";
    }
    j += "]";
  }
  return j + "}\n";
}

std::string EvalReportText(const std::vector<EvalResult>& results, bool seventeen_digits) {
  std::string t;
  const auto number = seventeen_digits ? FormatSeventeen : FormatNumber;
  for (const EvalResult& r : results) {
    t += number(r.x) + " ";
    t += r.error == 0 ? number(r.value) : "erreur " + std::to_string(r.error) + " " + r.message;
    t += "\n";
  }
  return t;
}

std::string EvalReportJson(const std::vector<EvalResult>& results) {
  std::string j = "[";
  for (size_t i = 0; i < results.size(); ++i) {
    const EvalResult& r = results[i];
    // The std::string is needed for the additions to compile, since both operands would otherwise
    // be character pointers. A null value with error 0 means that F was computed but is not
    // finite.
    j += (i ? ", " : "") + std::string("{\"x\": ") + JsonNumber(r.x) +
         ", \"value\": " + (r.error == 0 ? JsonNumber(r.value) : std::string("null")) +
         ", \"error\": " + std::to_string(r.error) + ", \"message\": " + JsonString(r.message) +
         "}";
  }
  return j + "]\n";
}

}  // namespace korvelan::batch

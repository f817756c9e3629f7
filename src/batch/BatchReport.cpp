#include "batch/BatchReport.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/Cp437.h"

namespace korvelan::batch {

namespace {

std::string JsonNumber(double v) {
  return std::isfinite(v) ? FormatNumber(v) : "null";
}

const char* VerdictWord(Verdict v) {
  switch (v) {
    case Verdict::kConverged:
      return "converged";
    case Verdict::kDoubtful:
      return "doubtful";
    case Verdict::kFailed:
      break;
  }
  return "failed";
}

// The coefficient at `index` (0 for A) of the result, whose setup numbers
// the letters 1..6.
double ValueAt(const FitOutcome& o, size_t index) {
  return o.coefficients.value[index + 1];
}
bool FixedAt(const FitOutcome& o, size_t index) {
  return o.coefficients.fixed[index + 1] != 0;
}

bool HasStderr(const FitOutcome& o, size_t index) {
  return o.has_statistics && o.statistics.has_correlation && !FixedAt(o, index);
}

double StandardError(const FitOutcome& o, size_t index) {
  return o.statistics.coefficient[index].standard_error;
}

// Between the a-th and the b-th adjusted coefficients.
double Correlation(const FitStatistics& s, const AdjustedSet& adjusted, int a, int b) {
  return s.correlation[adjusted[a]][adjusted[b]];
}

AdjustedSet AdjustedOf(const FitOutcome& o) {
  return AdjustedFromFixed(o.coefficients.fixed, o.coefficients.count);
}

std::string Letter(size_t index) {
  return std::string(1, CoefficientLetter(index));
}

}  // namespace

std::string FormatNumber(double v) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  char buffer[32];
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
  const size_t count = static_cast<size_t>(o.coefficients.count);
  for (size_t k = 0; k < count; ++k) {
    std::string value = FormatNumber(ValueAt(o, k));
    if (FixedAt(o, k))
      value += " fixe";
    else
      value += " " + (HasStderr(o, k) ? FormatNumber(StandardError(o, k)) : std::string("-"));
    line(Letter(k), value);
  }
  if (!o.has_statistics) return t;
  const FitStatistics& f = o.statistics;
  const AdjustedSet adjusted = AdjustedOf(o);
  if (f.has_correlation)
    for (int a = 0; a < adjusted.m; ++a)
      for (int b = a + 1; b < adjusted.m; ++b)
        line("correlation", Letter(adjusted[a]) + " " + Letter(adjusted[b]) + " " +
                                FormatNumber(Correlation(f, adjusted, a, b)));
  for (const std::string& note : StatisticsNotes(f)) line("note", note);
  line("rss", FormatNumber(f.rss));
  line("ndf", std::to_string(f.ndf));
  // Without a degree of freedom these two have no value.
  line("residual_sd", f.ndf > 0 ? FormatNumber(f.residual_sd) : "-");
  line("reduced_chi2", f.ndf > 0 ? FormatNumber(f.reduced_chi2) : "-");
  line("r2", FormatNumber(f.r_squared));
  line("distance", FormatNumber(o.distance));
  return t;
}

std::string FitReportJson(const FitOutcome& o) {
  const FitStatistics& f = o.statistics;
  std::string j = "{\"method\": " + JsonString(MethodName(o.method)) +
                  ", \"status\": " + JsonString(VerdictWord(o.verdict)) +
                  ", \"message\": " + JsonString(o.message) +
                  ", \"points\": " + std::to_string(o.points) +
                  ", \"iterations\": " + std::to_string(o.summary.passes) + ", \"coefficients\": {";
  const size_t count = static_cast<size_t>(o.coefficients.count);
  for (size_t k = 0; k < count; ++k) {
    if (k > 0) j += ", ";
    j += "\"" + Letter(k) + "\": {\"value\": " + JsonNumber(ValueAt(o, k)) + ", \"stderr\": " +
         (HasStderr(o, k) ? JsonNumber(StandardError(o, k)) : std::string("null")) +
         ", \"fixed\": " + (FixedAt(o, k) ? "true" : "false") + "}";
  }
  j += "}, \"names\": [";
  const AdjustedSet adjusted = AdjustedOf(o);
  for (int a = 0; a < adjusted.m; ++a) j += (a ? ", \"" : "\"") + Letter(adjusted[a]) + "\"";
  j += "], \"correlation\": ";
  if (o.has_statistics && f.has_correlation) {
    j += "[";
    for (int a = 0; a < adjusted.m; ++a) {
      j += a ? ", [" : "[";
      for (int b = 0; b < adjusted.m; ++b)
        j += (b ? ", " : "") + JsonNumber(a == b ? 1.0 : Correlation(f, adjusted, a, b));
      j += "]";
    }
    j += "]";
  } else {
    j += "null";
  }
  auto figure = [&](const char* key, double v) {
    j += std::string(", \"") + key + "\": " + (o.has_statistics ? JsonNumber(v) : "null");
  };
  figure("rss", f.rss);
  j += ", \"ndf\": " + (o.has_statistics ? std::to_string(f.ndf) : std::string("null"));
  figure("residual_sd", f.ndf > 0 ? f.residual_sd : NAN);
  figure("reduced_chi2", f.ndf > 0 ? f.reduced_chi2 : NAN);
  figure("r2", f.r_squared);
  figure("distance", o.distance);
  j += ", \"notes\": [";
  if (o.has_statistics) {
    const std::vector<std::string> notes = StatisticsNotes(f);
    for (size_t i = 0; i < notes.size(); ++i) j += (i ? ", " : "") + JsonString(notes[i]);
  }
  return j + "]}\n";
}

std::string EvalReportText(const std::vector<EvalResult>& results) {
  std::string t;
  for (const EvalResult& r : results) {
    t += FormatSeventeen(r.x) + " ";
    t += r.error == 0 ? FormatSeventeen(r.value)
                      : "erreur " + std::to_string(r.error) + " " + r.message;
    t += "\n";
  }
  return t;
}

std::string EvalReportJson(const std::vector<EvalResult>& results) {
  std::string j = "[";
  for (size_t i = 0; i < results.size(); ++i) {
    const EvalResult& r = results[i];
    j += (i ? ", " : "") + std::string("{\"x\": ") + JsonNumber(r.x) +
         ", \"value\": " + (r.error == 0 ? JsonNumber(r.value) : std::string("null")) +
         ", \"error\": " + std::to_string(r.error) + ", \"message\": " + JsonString(r.message) +
         "}";
  }
  return j + "]\n";
}

}  // namespace korvelan::batch

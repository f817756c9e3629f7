#pragma once
// What the batch commands print: plain "key value" lines by default, one
// JSON object (fit) or list (eval) with --json. Numbers are written in the
// shortest form that reads back to the same double.

#include <cstdint>
#include <string>
#include <vector>

#include "batch/BatchFit.h"

namespace korvelan::batch {

// The shortest decimal text of v that reads back as v; "nan" or "inf" for
// a value that is not finite (JSON writes null instead).
std::string FormatNumber(double v);
// v with 17 significant digits, as eval prints it.
std::string FormatSeventeen(double v);
std::string JsonString(const std::string& utf8);

// The statistics' messages, one UTF-8 string each.
std::vector<std::string> StatisticsNotes(const FitStatistics& statistics);

std::string FitReportText(const FitOutcome& outcome);
std::string FitReportJson(const FitOutcome& outcome);

struct EvalResult {
  double x = 0;
  double value = 0;
  int16_t error = 0;
  std::string message;  // UTF-8, empty when error is 0
};

// X and F(X) with 17 significant digits (the program's form) or in the
// shortest form that reads back (the wide form's doubles).
std::string EvalReportText(const std::vector<EvalResult>& results, bool seventeen_digits);
std::string EvalReportJson(const std::vector<EvalResult>& results);

}  // namespace korvelan::batch

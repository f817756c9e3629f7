#pragma once
// The points of a batch command and what an application file brings with
// them. A data file is one of:
// - an application file (name ending in .GEN): formula, coefficients as
//   start values, fixed flags and points, read as the program reads it;
// - a point file of the program: a count line, then one point per line,
//   read by the point file's own rules;
// - a text table: columns separated by blanks, commas, semicolons or tabs,
//   "#" comments, one header line allowed before the numbers; with ";" or
//   tab separators a decimal comma reads as a point.
// "-" reads standard input (a point file or a text table), whatever it is; a
// named input must be a regular file or a pipe. Text is read line by line
// (batch/BatchDataReader.h), a line of at most 64 KiB.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "batch/BatchExit.h"
#include "batch/BatchRequest.h"

namespace korvelan::batch {

struct BatchData {
  std::string name;                 // the file, or "entrée standard", for messages
  std::vector<double> x, y, sigma;  // sigma (of y) empty unless asked for
  std::vector<double> sigma_x;      // empty unless asked for
  bool from_application = false;
  std::string formula;  // CP437, from an application file
  int16_t coefficient_count = 0;
  std::array<double, kMaxCoefficients + 1> coefficients{};
  std::array<int16_t, kMaxCoefficients + 1> fixed{};
  // The names of the x and y columns on a text table's header line.
  std::vector<std::string> column_names;
};

// Reads the source; `want_sigma` takes a third column (or the one --columns
// names) as the standard deviation of y, `want_xsigma` a fourth as that of
// x; each must be positive.
BatchError LoadData(const DataSource& source, bool want_sigma, bool want_xsigma, BatchData& data);

// The same for a text already read (`name` is used in messages).
BatchError ParseDataText(std::string_view text, std::string_view name, const DataSource& source,
                         bool want_sigma, BatchData& data, bool want_xsigma = false);

// True for a name ending in .GEN, in any case.
bool IsApplicationFileName(std::string_view path);

}  // namespace korvelan::batch

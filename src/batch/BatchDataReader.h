#pragma once
// The points of a point file or a text table, read one line at a time, so
// that what is kept in memory is the points, never the input's bytes.
//
// - A first line holding one integer, the count, followed by at least that
//   many lines, is a point file of the program: those lines are its points,
//   by the point file's own rules, and the reading stops after them.
// - Anything else is a text table. Its separator (";", then tab, then ",",
//   otherwise blanks) is the first of them found in the first two lines that
//   hold anything: the header line, if there is one, and the first row.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/BatchData.h"
#include "batch/BatchExit.h"
#include "batch/BatchRequest.h"

namespace korvelan::batch {

class DataTextReader {
 public:
  // `name` names the input in messages; the points go to `data`. With
  // `want_sigma` a column of sigma of y, with `want_xsigma` one of sigma of x
  // too, each above 0.
  DataTextReader(std::string_view name, const DataSource& source, bool want_sigma, bool want_xsigma,
                 BatchData& data);

  // The line numbered `number` (1-based), without its line feed. False once
  // the reader needs no more lines (an error, or a point file read whole).
  bool Feed(std::string_view line, size_t number);
  // The end of the input: the outcome of the whole reading.
  BatchError Finish();

 private:
  // The text table's reading, which may be the answer even while the first
  // line still looks like a point file's count.
  struct Table {
    char separator = 0;  // 0 until the first two lines are seen
    bool header_allowed = true;
    std::vector<std::pair<std::string, size_t>> pending;  // before the separator
    BatchError error;
    std::vector<double> x, y, sigma, sigma_x;
  };
  // The point file's reading, after a count line.
  struct Points {
    int16_t count = 0;
    size_t lines = 0;
    BatchError error;
    std::vector<double> x, y;
  };

  void TableLine(std::string_view line, size_t number);
  void TableRow(std::string_view body, size_t number);
  void ChooseSeparator();
  void PointLine(std::string_view line, size_t number);

  std::string name_;
  std::vector<int> columns_;
  bool want_sigma_;
  bool want_xsigma_;
  bool point_file_allowed_;
  BatchData& data_;
  Table table_;
  std::optional<Points> points_;  // while the input may be a point file
  bool first_line_ = true;
};

}  // namespace korvelan::batch

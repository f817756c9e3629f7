// libFuzzer target over the point file (".DAT") reader, with a write-then-
// read round trip.
//
// The input is a point file: it goes into drive C: and is read by
// ReadPointFile through the DOS file layer. Properties: the outcome and the
// table are those of a second reading made here from the lines of the file
// (any line end, Ctrl-Z, lines cut to 80) and the line syntax (count line,
// point lines): a count error leaves the table empty, a bad point line keeps
// the points before it; every count is in range and every value a storable
// 6-byte real. Then, in both display modes, the table is written and read
// again: it reads back whole, each value within the display's rounding, and
// writing and reading once more gives exactly the values of the first
// read-back.

#include <vector>

#include "FuzzSupport.h"
#include "editors/PointFile.h"
#include "editors/PointFileFormat.h"

using namespace korvelan;
using namespace korvelan::fuzz;

namespace {

constexpr std::string_view kInput = "IN.DAT";
constexpr std::string_view kOutput = "OUT.DAT";

struct Table {
  int16_t count = 0;
  std::vector<double> x, y;  // 0-based
};

Table TableOf(const AppState& app) {
  Table t;
  t.count = app.PointCount;
  for (int i = 1; i <= app.PointCount; ++i) {
    t.x.push_back(app.PointX[i]);
    t.y.push_back(app.PointY[i]);
  }
  return t;
}

void PutTable(const Table& t, AppState& app) {
  app.PointCount = t.count;
  for (int i = 1; i <= t.count; ++i) {
    app.PointX[i] = t.x[i - 1];
    app.PointY[i] = t.y[i - 1];
  }
}

bool SameTable(const Table& a, const Table& b) {
  return a.count == b.count && a.x == b.x && a.y == b.y;
}

// What reading the file must give, from its lines.
int16_t ExpectedRead(std::span<const uint8_t> bytes, Table& table) {
  const std::vector<std::string> lines = TextLines(bytes, kPointFileLineLength);
  table = Table{};
  int16_t count = 0;
  if (lines.empty() || !ParseCountLine(lines[0], count)) return point_file::kBadCount;
  if (count < 1 || count > kMaxPoints) return point_file::kCountOutOfRange;
  for (int i = 1; i <= count; ++i) {
    double x = 0, y = 0;
    if (static_cast<size_t>(i) >= lines.size() || !ParsePointLine(lines[i], x, y))
      return point_file::kBadPoint;
    table.count = static_cast<int16_t>(i);
    table.x.push_back(x);
    table.y.push_back(y);
  }
  return point_file::kOk;
}

bool WithinDisplayRounding(double shown, double value) {
  return std::fabs(shown - value) <= 1e-6 * std::max(1.0, std::fabs(value));
}

bool HasExcusedValue(const Table& t) {
  for (int i = 0; i < t.count; ++i)
    if (ExcusedTopValue(t.x[i]) || ExcusedTopValue(t.y[i])) return true;
  return false;
}

void CheckStorable(const Table& t) {
  Require(t.count >= 0 && t.count <= kMaxPoints);
  for (int i = 0; i < t.count; ++i) Require(StorableValue(t.x[i]) && StorableValue(t.y[i]));
}

void RoundTrip(const Table& read, bool exponent_display) {
  AppState& app = App();
  app.ExponentDisplay = exponent_display;
  PutTable(read, app);
  Require(WritePointFile(kOutput) == DataFileWrite::kWritten);
  const int16_t error = ReadPointFile(kOutput);
  if (read.count == 0) {
    Require(error == point_file::kCountOutOfRange && app.PointCount == 0);
    return;
  }
  if (HasExcusedValue(read) && error == point_file::kBadPoint) return;
  Require(error == point_file::kOk);
  const Table back = TableOf(app);
  Require(back.count == read.count);
  CheckStorable(back);
  for (int i = 0; i < read.count; ++i)
    Require(WithinDisplayRounding(back.x[i], read.x[i]) &&
            WithinDisplayRounding(back.y[i], read.y[i]));

  Require(WritePointFile(kOutput) == DataFileWrite::kWritten);
  Require(ReadPointFile(kOutput) == point_file::kOk);
  Require(SameTable(TableOf(app), back));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Pc();
  const std::span<const uint8_t> input(data, size);
  PlaceFile(kInput, input);
  ResetAppState();
  AppState& app = App();
  // Points left from before must not survive a file that is read.
  app.PointCount = 3;
  app.PointX.fill(7);
  app.PointY.fill(-7);

  Table expected;
  const int16_t expected_error = ExpectedRead(input, expected);
  const int16_t error = ReadPointFile(kInput);
  Require(error == expected_error);
  const Table read = TableOf(app);
  Require(SameTable(read, expected));
  CheckStorable(read);

  RoundTrip(read, false);
  RoundTrip(read, true);
  return 0;
}

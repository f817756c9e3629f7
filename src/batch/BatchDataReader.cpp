#include "batch/BatchDataReader.h"

#include <algorithm>
#include <array>

#include "batch/BatchArguments.h"
#include "editors/PointFileFormat.h"

namespace korvelan::batch {

namespace {

bool IsBlank(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\t'; });
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::string_view WithoutComment(std::string_view line) {
  return line.substr(0, line.find('#'));
}

std::string_view WithoutReturn(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

BatchError BadLine(std::string_view name, size_t number, std::string_view why) {
  return Fail(kExitBadLine, std::string(name) + ", ligne " + std::to_string(number) + " : " +
                                std::string(why) + ".");
}

// The count line of a point file: one integer of at least 1, alone.
bool IsCountLine(std::string_view line, int16_t& count) {
  const std::string_view first = Trim(line);
  if (first.empty() || first.find_first_of(" \t,;") != std::string_view::npos) return false;
  return ParseCountLine(line, count) && count >= 1;
}

// The separator that the text shows first, by priority.
char SeparatorOf(const std::vector<std::string_view>& bodies) {
  bool tab = false, comma = false;
  for (std::string_view body : bodies) {
    if (body.find(';') != std::string_view::npos) return ';';
    tab = tab || body.find('\t') != std::string_view::npos;
    comma = comma || body.find(',') != std::string_view::npos;
  }
  return tab ? '\t' : comma ? ',' : ' ';
}

// Calls `take` with each field of the line, in order.
template <class Take>
void ForEachField(std::string_view line, char separator, Take&& take) {
  if (separator == ' ') {
    size_t i = 0;
    while (i < line.size()) {
      while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
      const size_t start = i;
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
      if (i > start) take(line.substr(start, i - start));
    }
    return;
  }
  size_t start = 0;
  for (;;) {
    const size_t end = line.find(separator, start);
    take(Trim(line.substr(start, end == std::string_view::npos ? end : end - start)));
    if (end == std::string_view::npos) return;
    start = end + 1;
  }
}

bool FieldNumber(std::string_view field, bool decimal_comma, double& value) {
  std::string text(field);
  if (decimal_comma) std::replace(text.begin(), text.end(), ',', '.');
  return ParseNumber(text, value);
}

}  // namespace

DataTextReader::DataTextReader(std::string_view name, const DataSource& source, bool want_sigma,
                               bool want_xsigma, BatchData& data)
    : name_(name),
      columns_(source.columns),
      want_sigma_(want_sigma || want_xsigma),
      want_xsigma_(want_xsigma),
      point_file_allowed_(source.columns.empty() && !want_sigma_),
      data_(data) {
  if (columns_.empty())
    columns_ = want_xsigma_  ? std::vector<int>{1, 2, 3, 4}
               : want_sigma_ ? std::vector<int>{1, 2, 3}
                             : std::vector<int>{1, 2};
}

bool DataTextReader::Feed(std::string_view raw, size_t number) {
  const std::string_view line = WithoutReturn(raw);
  if (first_line_) {
    first_line_ = false;
    int16_t count = 0;
    if (point_file_allowed_ && IsCountLine(line, count)) {
      points_.emplace();
      points_->count = count;
    }
  } else if (points_) {
    PointLine(line, number);
    // Read whole: a point file, whatever follows.
    if (points_->lines == static_cast<size_t>(points_->count)) return false;
  }
  TableLine(line, number);
  return points_.has_value() || !table_.error.failed();
}

void DataTextReader::PointLine(std::string_view line, size_t number) {
  Points& p = *points_;
  ++p.lines;
  if (p.error.failed()) return;
  double x = 0, y = 0;
  if (!ParsePointLine(line, x, y)) {
    p.error = BadLine(name_, number, "point illisible");
    return;
  }
  p.x.push_back(x);
  p.y.push_back(y);
}

void DataTextReader::TableLine(std::string_view line, size_t number) {
  if (table_.error.failed()) return;
  const std::string_view body = WithoutComment(line);
  if (IsBlank(body)) return;
  if (table_.separator == 0) {
    table_.pending.emplace_back(std::string(body), number);
    if (table_.pending.size() == 2) ChooseSeparator();
    return;
  }
  TableRow(body, number);
}

void DataTextReader::ChooseSeparator() {
  std::vector<std::string_view> bodies;
  for (const auto& [body, number] : table_.pending) bodies.push_back(body);
  table_.separator = SeparatorOf(bodies);
  std::vector<std::pair<std::string, size_t>> pending;
  pending.swap(table_.pending);
  for (const auto& [body, number] : pending) TableRow(body, number);
}

void DataTextReader::TableRow(std::string_view body, size_t number) {
  if (table_.error.failed()) return;
  const char separator = table_.separator;
  const bool decimal_comma = separator == ';' || separator == '\t';
  std::array<double, 4> v{};
  std::array<bool, 4> found{};
  std::array<std::string_view, 4> text{};
  size_t index = 0;
  ForEachField(body, separator, [&](std::string_view field) {
    ++index;
    for (size_t c = 0; c < columns_.size(); ++c)
      if (static_cast<size_t>(columns_[c]) == index) {
        found[c] = FieldNumber(field, decimal_comma, v[c]);
        text[c] = field;
      }
  });
  bool ok = true;
  // Columns named beyond what is read are not looked at.
  const size_t used = want_xsigma_ ? 4 : want_sigma_ ? 3 : 2;
  for (size_t c = 0; c < used; ++c) ok = ok && found[c];
  if (!ok && table_.header_allowed) {
    // The header line names the columns (a figure's axis titles).
    table_.header_allowed = false;
    data_.column_names = {std::string(Trim(text[0])), std::string(Trim(text[1]))};
    return;
  }
  table_.header_allowed = false;
  if (!ok) {
    table_.error = BadLine(name_, number, "« " + std::string(Trim(body)) + " » illisible");
    return;
  }
  if (want_sigma_ && !(v[2] > 0)) {
    table_.error = BadLine(name_, number, "l'écart-type sigma doit être positif");
    return;
  }
  if (want_xsigma_ && !(v[3] > 0)) {
    table_.error = BadLine(name_, number, "l'écart-type sigma de x doit être positif");
    return;
  }
  table_.x.push_back(v[0]);
  table_.y.push_back(v[1]);
  if (want_sigma_) table_.sigma.push_back(v[2]);
  if (want_xsigma_) table_.sigma_x.push_back(v[3]);
}

BatchError DataTextReader::Finish() {
  if (points_ && points_->lines == static_cast<size_t>(points_->count)) {
    if (points_->error.failed()) return points_->error;
    data_.x = std::move(points_->x);
    data_.y = std::move(points_->y);
    return {};
  }
  if (table_.separator == 0 && !table_.pending.empty()) ChooseSeparator();
  if (table_.error.failed()) return table_.error;
  if (table_.x.empty()) return Fail(kExitBadLine, name_ + " : aucun point n'a pu être lu.");
  data_.x = std::move(table_.x);
  data_.y = std::move(table_.y);
  data_.sigma = std::move(table_.sigma);
  data_.sigma_x = std::move(table_.sigma_x);
  return {};
}

}  // namespace korvelan::batch

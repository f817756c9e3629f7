/*
 * Turns the data source of a command into points in a BatchData. LoadData chooses by name first: a
 * .GEN name goes to the binary record reader, anything else is read whole into memory and given to
 * ParseDataText, which cuts it into lines and picks the point file or the text table reader. The
 * lines and fields are views into that one text, so it must outlive the parsing. The readers
 * append to the vectors without clearing them, so the caller passes a fresh BatchData, and after
 * an error it may hold the points read before the bad line.
 */
#include "batch/BatchData.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <iterator>
#include <span>

#include "batch/BatchArguments.h"
#include "batch/BatchFiles.h"
#include "editors/ApplicationRecord.h"
#include "editors/PointFileFormat.h"

namespace korvelan::batch {

namespace {

// Blank lines are kept so that index + 1 stays the line number shown in messages. A final line
// feed adds no empty line: "a\r\n\nb\n" gives "a", "" and "b".
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// An empty view counts as blank too, since all_of is true on an empty range.
bool IsBlank(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\t'; });
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Without a "#", find returns npos and substr keeps the whole line.
std::string_view WithoutComment(std::string_view line) {
  return line.substr(0, line.find('#'));
}

// The number is 1-based, so callers add 1 to their line index.
BatchError BadLine(std::string_view name, size_t number, std::string_view why) {
  return Fail(kExitBadLine, std::string(name) + ", ligne " + std::to_string(number) + " : " +
                                std::string(why) + ".");
}

// A point file begins with a line holding one integer, the count, followed
// by at least that many lines.
bool LooksLikePointFile(const std::vector<std::string_view>& lines) {
  if (lines.empty()) return false;
  const std::string_view first = Trim(lines[0]);
  // A blank or separator inside the trimmed line means several columns, hence a table.
  if (first.empty() || first.find_first_of(" \t,;") != std::string_view::npos) return false;
  int16_t count = 0;
  // The count is tested for at least 1 before the cast, as a negative one would become a huge
  // size_t. The + 1 is the count line itself: a count of 3 needs 4 lines, and a shorter file goes
  // to the table reader.
  return ParseCountLine(lines[0], count) && count >= 1 &&
         lines.size() >= static_cast<size_t>(count) + 1;
}

BatchError ReadPointFile(const std::vector<std::string_view>& lines, std::string_view name,
                         BatchData& data) {
  int16_t count = 0;
  // The result can be ignored because LooksLikePointFile has already accepted this same line and
  // checked that the lines for its count exist; call this reader only after that test.
  ParseCountLine(lines[0], count);
  for (int i = 1; i <= count; ++i) {
    double x = 0, y = 0;
    if (!ParsePointLine(lines[static_cast<size_t>(i)], x, y))
      return BadLine(name, static_cast<size_t>(i) + 1, "point illisible");
    data.x.push_back(x);
    data.y.push_back(y);
  }
  return {};
}

// One separator holds for the whole file, chosen by rank: semicolon, tab, comma, then blanks.
// Comments are left out so that their punctuation cannot decide.
char SeparatorOf(const std::vector<std::string_view>& lines) {
  bool tab = false, comma = false;
  for (std::string_view line : lines) {
    const std::string_view body = WithoutComment(line);
    // A semicolon settles it at once, even after lines with commas: in "1,5;2,5" the commas are
    // decimal.
    if (body.find(';') != std::string_view::npos) return ';';
    tab = tab || body.find('\t') != std::string_view::npos;
    comma = comma || body.find(',') != std::string_view::npos;
  }
  return tab ? '\t' : comma ? ',' : ' ';
}

// Blanks are taken in runs, so repeated ones make no empty field. The other separators keep empty
// fields, so "1;;3" gives "1", "" and "3" and the column numbers do not shift.
std::vector<std::string_view> Fields(std::string_view line, char separator) {
  std::vector<std::string_view> fields;
  if (separator == ' ') {
    size_t i = 0;
    while (i < line.size()) {
      while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
      size_t start = i;
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
      // Trailing blanks leave i equal to start, which must not add an empty field.
      if (i > start) fields.push_back(line.substr(start, i - start));
    }
    return fields;
  }
  size_t start = 0;
  for (;;) {
    const size_t end = line.find(separator, start);
    fields.push_back(Trim(line.substr(start, end == std::string_view::npos ? end : end - start)));
    if (end == std::string_view::npos) return fields;
    start = end + 1;
  }
}

// Works on a copy because the field is a view into the text; with decimal_comma, "1,5" is parsed
// as "1.5".
bool FieldNumber(std::string_view field, bool decimal_comma, double& value) {
  std::string text(field);
  if (decimal_comma) std::replace(text.begin(), text.end(), ',', '.');
  return ParseNumber(text, value);
}

BatchError ReadTextTable(const std::vector<std::string_view>& lines, std::string_view name,
                         const DataSource& source, bool want_sigma, BatchData& data) {
  const char separator = SeparatorOf(lines);
  // With the comma as separator, a comma can no longer be part of a number.
  const bool decimal_comma = separator == ';' || separator == '\t';
  std::vector<int> columns = source.columns;
  if (columns.empty()) columns = want_sigma ? std::vector<int>{1, 2, 3} : std::vector<int>{1, 2};
  bool header_allowed = true;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string_view body = WithoutComment(lines[i]);
    if (IsBlank(body)) continue;
    const std::vector<std::string_view> fields = Fields(body, separator);
    // Three slots for x, y and sigma, so the column list must not hold more than three entries.
    std::array<double, 3> v{};
    bool ok = true;
    for (size_t c = 0; c < columns.size() && ok; ++c) {
      // Columns count from 1. A missing column fails the size test below and makes the line
      // unreadable.
      const size_t index = static_cast<size_t>(columns[c] - 1);
      ok = index < fields.size() && FieldNumber(fields[index], decimal_comma, v[c]);
    }
    // Only the first line with content may fail to parse, and it is then taken as the header.
    // After it, or after a first good line, an unreadable line is an error.
    if (!ok && header_allowed) {
      header_allowed = false;
      continue;
    }
    header_allowed = false;
    if (!ok) return BadLine(name, i + 1, "« " + std::string(Trim(body)) + " » illisible");
    // Written as a negation so that a NaN would be refused along with zero and negative values.
    if (want_sigma && !(v[2] > 0))
      return BadLine(name, i + 1, "l'écart-type sigma doit être positif");
    data.x.push_back(v[0]);
    data.y.push_back(v[1]);
    if (want_sigma) data.sigma.push_back(v[2]);
  }
  // Reached with no point when the text is empty or holds just comments, blank lines or a header.
  if (data.x.empty())
    return Fail(kExitBadLine, std::string(name) + " : aucun point n'a pu être lu.");
  return {};
}

BatchError LoadApplicationFile(const std::string& path, BatchData& data) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail(kExitNoFile, "Fichier introuvable : " + path + ".");
  ApplicationRecord record{};
  in.read(reinterpret_cast<char*>(record.data()), static_cast<std::streamsize>(record.size()));
  ApplicationContents contents;
  // The size is tested first, so a truncated file is refused before the decoder sees a partly
  // filled record. Bytes beyond the record are not looked at.
  if (in.gcount() != static_cast<std::streamsize>(record.size()) ||
      !DecodeApplicationRecord(record, contents))
    return Fail(kExitBadLine, path + " : ce n'est pas un fichier d'application lisible.");
  data.from_application = true;
  data.formula = contents.FormulaText;
  data.coefficient_count = contents.CoefficientCount;
  data.coefficients = contents.Coefficients;
  data.fixed = contents.CoefficientFixed;
  // The record's points count from 1 and the vectors from 0, so PointX[1] becomes x[0]. The
  // coefficients and flags above keep their 1-based places.
  for (int i = 1; i <= contents.PointCount; ++i) {
    data.x.push_back(contents.PointX[static_cast<size_t>(i)]);
    data.y.push_back(contents.PointY[static_cast<size_t>(i)]);
  }
  return {};
}

}  // namespace

bool IsApplicationFileName(std::string_view path) {
  return FileExtension(std::string(path)) == ".GEN";
}

BatchError ParseDataText(std::string_view text, std::string_view name, const DataSource& source,
                         bool want_sigma, BatchData& data) {
  const std::vector<std::string_view> lines = Lines(text);
  // Asking for columns or sigma forces the table reader, because a point file gives just x and y.
  if (source.columns.empty() && !want_sigma && LooksLikePointFile(lines))
    return ReadPointFile(lines, name, data);
  return ReadTextTable(lines, name, source, want_sigma, data);
}

BatchError LoadData(const DataSource& source, bool want_sigma, BatchData& data) {
  // Tested before "-", and the sigma refusal comes before the file is opened, so it is reported
  // even if the file does not exist.
  if (IsApplicationFileName(source.path)) {
    if (want_sigma)
      return Fail(kExitBadOption, "--sigma : un fichier d'application n'a pas de colonne sigma.");
    return LoadApplicationFile(source.path, data);
  }
  std::string text;
  if (source.path == "-") {
    // The empty braces make the end-of-stream iterator, so input is read to its end before parsing
    // starts.
    text.assign(std::istreambuf_iterator<char>(std::cin), {});
    return ParseDataText(text, "entrée standard", source, want_sigma, data);
  }
  std::ifstream in(source.path, std::ios::binary);
  if (!in) return Fail(kExitNoFile, "Fichier introuvable : " + source.path + ".");
  text.assign(std::istreambuf_iterator<char>(in), {});
  return ParseDataText(text, source.path, source, want_sigma, data);
}

}  // namespace korvelan::batch

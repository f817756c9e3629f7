#include "batch/BatchData.h"

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <memory>

#include "batch/BatchDataReader.h"
#include "batch/BatchFiles.h"
#include "editors/ApplicationRecord.h"

namespace korvelan::batch {

namespace {

// A line of data longer than this is not data: the reading stops there, so
// that an input without line feeds (a device, a binary file) cannot fill
// the memory.
constexpr size_t kMaxLineBytes = 65536;

// Standard input, or a file that is a regular file or a pipe: a folder or a
// device is refused before it is read.
BatchError CheckDataFile(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0)
    return Fail(kExitNoFile, "Fichier introuvable : " + path + ".");
  if (S_ISDIR(st.st_mode))
    return Fail(kExitNoFile, path + " est un dossier, pas un fichier de données.");
  if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode))
    return Fail(kExitNoFile,
                path + " n'est pas un fichier de données (ni un fichier, ni un tube).");
  return {};
}

// Gives each line of `file` to the reader until it has what it needs.
BatchError ReadLines(std::FILE* file, std::string_view name, DataTextReader& reader) {
  std::string line;
  size_t number = 0;
  bool more = true;
  int c = 0;
  while (more && (c = std::getc(file)) != EOF) {
    if (c != '\n') {
      if (line.size() == kMaxLineBytes)
        return Fail(kExitBadLine, std::string(name) + ", ligne " + std::to_string(number + 1) +
                                      " : ligne trop longue (plus de " +
                                      std::to_string(kMaxLineBytes) + " caractères).");
      line += static_cast<char>(c);
      continue;
    }
    more = reader.Feed(line, ++number);
    line.clear();
  }
  if (std::ferror(file))
    return Fail(kExitNoFile, "Lecture impossible : " + std::string(name) + ".");
  if (more && !line.empty()) reader.Feed(line, ++number);
  return reader.Finish();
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
                         bool want_sigma, BatchData& data, bool want_xsigma) {
  data.name = name;
  DataTextReader reader(name, source, want_sigma, want_xsigma, data);
  size_t number = 0;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    if (!reader.Feed(text.substr(start, end - start), ++number)) break;
    start = end + 1;
  }
  return reader.Finish();
}

BatchError LoadData(const DataSource& source, bool want_sigma, bool want_xsigma, BatchData& data) {
  data.name = source.path == "-" ? "entrée standard" : source.path;
  if (source.path != "-")
    if (BatchError e = CheckDataFile(source.path); e.failed()) return e;
  if (IsApplicationFileName(source.path)) {
    if (want_sigma || want_xsigma)
      return Fail(kExitBadOption, "--sigma : un fichier d'application n'a pas de colonne sigma.");
    return LoadApplicationFile(source.path, data);
  }
  DataTextReader reader(data.name, source, want_sigma, want_xsigma, data);
  if (source.path == "-") return ReadLines(stdin, data.name, reader);
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(source.path.c_str(), "rb"),
                                                       &std::fclose);
  if (!file) return Fail(kExitNoFile, "Fichier introuvable : " + source.path + ".");
  return ReadLines(file.get(), data.name, reader);
}

}  // namespace korvelan::batch

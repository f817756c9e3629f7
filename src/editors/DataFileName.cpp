#include "editors/DataFileName.h"

#include "platform/DosFs.h"

namespace korvelan {

namespace {

// Where the last component of a DOS path starts.
size_t LastComponentStart(std::string_view path) {
  const size_t separator = path.find_last_of("\\:");
  return separator == std::string_view::npos ? 0 : separator + 1;
}

}  // namespace

std::string CompleteDataFileName(std::string_view name, std::string_view extension, bool upper_case,
                                 char default_drive) {
  std::string result(name);
  // Only ASCII letters change case, as the run-time's UpCase did.
  if (upper_case)
    for (char& c : result)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');

  if (result.find('.', LastComponentStart(result)) == std::string::npos) result += extension;
  if (result.find(':') == std::string::npos) result.insert(0, std::string{default_drive, ':'});
  return result;
}

std::optional<std::string> SaveDataFileName(std::string_view name, std::string_view extension,
                                            char default_drive) {
  std::string path = CompleteDataFileName(name, extension, true, default_drive);
  const size_t start = LastComponentStart(path);
  const std::optional<std::string> file = DosNameForNewFile(std::string_view(path).substr(start));
  if (!file) return std::nullopt;
  path.replace(start, std::string::npos, *file);
  return path;
}

}  // namespace korvelan

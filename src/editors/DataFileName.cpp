/*
 * Completes a file name on a copy in three steps: case, extension, drive. With ".COE", upper case
 * and drive C, "curve" becomes "C:CURVE.COE".
 */
#include "editors/DataFileName.h"

namespace korvelan {

std::string CompleteDataFileName(std::string_view name, std::string_view extension, bool upper_case,
                                 char default_drive) {
  std::string result(name);
  // Only ASCII letters change case, as the run-time's UpCase did.
  if (upper_case)
    for (char& c : result)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');

  const size_t separator = result.find_last_of("\\:");
  const size_t last_component = separator == std::string::npos ? 0 : separator + 1;
  if (result.find('.', last_component) == std::string::npos) result += extension;
  // Comes last, since inserting in front would shift the position held in last_component.
  if (result.find(':') == std::string::npos) result.insert(0, std::string{default_drive, ':'});
  return result;
}

}  // namespace korvelan

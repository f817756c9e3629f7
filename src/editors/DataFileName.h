#pragma once
// The completion of a data file name typed or picked by the user, shared by
// the point, coefficient, function and application files: upper case (not
// when a point table is loaded), the extension of the file's kind when the
// name has none, and the default drive in front when it names no drive.

#include <string>
#include <string_view>

namespace korvelan {

// `extension` includes its dot (".DAT"). A name "has an extension" when its
// last component (after the last '\' or ':') holds a '.', so a directory such
// as C:\DATA.OLD does not hide the missing extension of the file in it.
std::string CompleteDataFileName(std::string_view name, std::string_view extension, bool upper_case,
                                 char default_drive);

}  // namespace korvelan

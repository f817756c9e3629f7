#pragma once
// The completion of a data file name typed or picked by the user, shared by
// the point, coefficient, function and application files: upper case (not
// when a point table is loaded), the extension of the file's kind when the
// name has none, and the default drive in front when it names no drive. A
// save also takes the file's own name through the rule of DOS for new names.

#include <optional>
#include <string>
#include <string_view>

namespace korvelan {

// `extension` includes its dot (".DAT"). A name "has an extension" when its
// last component (after the last '\' or ':') holds a '.', so a directory such
// as C:\DATA.OLD does not hide the missing extension of the file in it.
std::string CompleteDataFileName(std::string_view name, std::string_view extension, bool upper_case,
                                 char default_drive);

// The file every save dialog writes for `name`: completed as above in upper
// case, its last component then cut to 8.3 as DOS did ("ABCDEFGHIJ.DATA" is
// "ABCDEFGH.DAT"). Nothing when DOS would refuse that component (an empty
// base as in "\\\\" or "C:", more than one dot, a forbidden character): the
// save then says "nom de fichier incorrect", as for a file that cannot be
// created.
std::optional<std::string> SaveDataFileName(std::string_view name, std::string_view extension,
                                            char default_drive);

}  // namespace korvelan

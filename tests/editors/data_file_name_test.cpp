#include "editors/DataFileName.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace korvelan {
namespace {

// Only a dot after the last backslash counts as an extension: C:\DATA.OLD\ESSAI still gets .DAT,
// while "ESSAI." keeps its bare dot.
TEST(DataFileName, Completion) {
  const struct {
    const char* name;
    bool upper;
    char drive;
    const char* result;
  } cases[] = {
      {"essai", true, 'C', "C:ESSAI.DAT"},
      {"essai", false, 'C', "C:essai.DAT"},
      {"b:essai.app", true, 'C', "B:ESSAI.APP"},
      {"ESSAI.", true, 'A', "A:ESSAI."},
      {"C:\\DATA\\ESSAI", true, 'A', "C:\\DATA\\ESSAI.DAT"},
      {"C:\\DATA\\ESSAI.DAT", false, 'A', "C:\\DATA\\ESSAI.DAT"},
      {"C:\\DATA.OLD\\ESSAI", true, 'A', "C:\\DATA.OLD\\ESSAI.DAT"},
      {"..\\mesure", true, 'D', "D:..\\MESURE.DAT"},
      {"d:mesure", false, 'C', "d:mesure.DAT"},
      {"\xe9t\xe9", true, 'C', "C:\xe9T\xe9.DAT"},  // only ASCII letters change
  };
  for (const auto& c : cases)
    EXPECT_EQ(CompleteDataFileName(c.name, ".DAT", c.upper, c.drive), c.result) << c.name;
}

// Every save dialog's name: completed in upper case, its file cut to 8.3,
// refused when DOS would refuse it; the folders on the way are left as typed.
TEST(DataFileName, SaveNames) {
  const struct {
    const char* typed;
    char drive;
    const char* path;  // nullptr: "nom de fichier incorrect"
  } cases[] = {
      {"essai", 'C', "C:ESSAI.GEN"},
      {"b:essai.app", 'C', "B:ESSAI.APP"},
      {"essai.", 'A', "A:ESSAI"},
      {"abcdefghijklmnopqrstuvwxyz123", 'C', "C:ABCDEFGH.GEN"},
      {"abcdefghij.dats", 'C', "C:ABCDEFGH.DAT"},
      {"C:\\DATA.OLD\\premieressai", 'A', "C:\\DATA.OLD\\PREMIERE.GEN"},
      {"C:\\LONGDOSSIER\\x", 'A', "C:\\LONGDOSSIER\\X.GEN"},
      {"..\\mesure", 'D', "D:..\\MESURE.GEN"},
      {"\\\\\\", 'C', nullptr},
      {"C:\\\\\\", 'A', nullptr},
      {"C:", 'A', nullptr},
      {"C:\\DATA\\", 'A', nullptr},
      {"x.y.z", 'C', nullptr},
      {"C:\\DATA\\x.y.z", 'A', nullptr},
      {"..", 'C', nullptr},
      {".gen", 'C', nullptr},
      {"a b", 'C', nullptr},
      {"a+b", 'C', nullptr},
  };
  for (const auto& c : cases) {
    const std::optional<std::string> path = SaveDataFileName(c.typed, ".GEN", c.drive);
    if (c.path == nullptr)
      EXPECT_FALSE(path.has_value()) << c.typed << " gives " << path.value_or("");
    else
      EXPECT_EQ(path.value_or("(refused)"), c.path) << c.typed;
  }
}

}  // namespace
}  // namespace korvelan

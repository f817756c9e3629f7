/*
 * Checks, from one table, how a file name gets a missing drive and extension and optional upper
 * case.
 */
#include "editors/DataFileName.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace korvelan

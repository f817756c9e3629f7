#include <gtest/gtest.h>

#include "platform/DosFs.h"

namespace korvelan {
namespace {

// The help text is installed beside the program (the build copies it next to
// the binaries), so it is found wherever the user starts KORVELAN.
TEST(ProgramFile, TheHelpTextBesideTheProgramOpensAndAMissingFileDoesNot) {
  TextFile f;
  ASSERT_EQ(f.OpenProgramFile("KORVELAN.AID"), dos_error::kOk);
  std::string line;
  EXPECT_EQ(f.ReadLine(line, 80), dos_error::kOk);
  EXPECT_FALSE(line.empty());
  f.Close();
  EXPECT_EQ(f.OpenProgramFile("NO-SUCH.AID"), dos_error::kFileNotFound);
}

}  // namespace
}  // namespace korvelan

/*
 * Checks that a program file is looked up in a list of folders where the first match wins, and
 * that the list set up from the environment starts with the executable's own folder. Real
 * temporary folders hold the files.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/DosFs.h"

namespace korvelan {
namespace {

// The help text is installed with the program; it is found in the folders
// DosFs names for the program's files, in their order.
TEST(ProgramFile, OpensFromTheProgramFoldersInOrder) {
  // mkdtemp writes the final name into its argument, so these must be writable arrays.
  char first_t[] = "/tmp/kv-prog-XXXXXX";
  char second_t[] = "/tmp/kv-prog-XXXXXX";
  std::string first = mkdtemp(first_t), second = mkdtemp(second_t);
  std::ofstream(second + "/KORVELAN.AID") << "seconde\r\n";
  DosFs fs;
  TextFile f;
  // No folder has been named yet, so the file cannot be found although it exists.
  EXPECT_EQ(f.OpenProgramFile(fs, "KORVELAN.AID"), dos_error::kFileNotFound);
  fs.SetProgramFileDirs({first, second});
  ASSERT_EQ(f.OpenProgramFile(fs, "KORVELAN.AID"), dos_error::kOk);
  std::string line;
  EXPECT_EQ(f.ReadLine(line, 80), dos_error::kOk);
  EXPECT_EQ(line, "seconde");
  f.Close();
  // Both folders now hold the name, and the earlier one must win.
  std::ofstream(first + "/KORVELAN.AID") << "premiere\r\n";
  ASSERT_EQ(f.OpenProgramFile(fs, "KORVELAN.AID"), dos_error::kOk);
  EXPECT_EQ(f.ReadLine(line, 80), dos_error::kOk);
  EXPECT_EQ(line, "premiere");
  f.Close();
  EXPECT_EQ(f.OpenProgramFile(fs, "NO-SUCH.AID"), dos_error::kFileNotFound);
  std::filesystem::remove_all(first);
  std::filesystem::remove_all(second);
}

TEST(ProgramFile, TheEnvironmentSetUpNamesTheExecutablesFolder) {
  DosFs fs;
  fs.MapFromEnvironment();
  ASSERT_FALSE(fs.ProgramFileDirs().empty());
  EXPECT_TRUE(std::filesystem::exists(fs.ProgramFileDirs()[0] + "/korvelan_tests"));
}

}  // namespace
}  // namespace korvelan

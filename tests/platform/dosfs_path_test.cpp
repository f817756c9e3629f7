// DOS paths on the host: drives, case-insensitive lookup, confinement to the
// drive roots, current directories.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "dosfs_test_tree.h"
#include "platform/DosFs.h"

namespace korvelan {
namespace {

using dosfs_test::TempTree;
using dosfs_test::TwoDrivesTest;
namespace fsys = std::filesystem;

// Checks how DosFs turns DOS names into host paths, on two small host trees mapped as C: (drive 2)
// and D: (drive 3). SetUp fills the trees first, then lets the base class map them and make C:
// current. The tests share one DosFs whose state is a current drive plus a current directory for
// each drive, so ChDir and SetCurrentDrive calls change what later relative names mean. The last
// test builds its own DosFs objects from environment variables instead.
class DosPathTest : public TwoDrivesTest {
 protected:
  void SetUp() override {
    c_.Dir("data/sub");
    c_.File("data/essai.dat");
    c_.File("Mixed.Dat");
    c_.File("top.txt");
    d_.File("other.dat");
    TwoDrivesTest::SetUp();
  }
  // A host tree that is mapped to no drive, so a path leading into it has left the drive roots.
  TempTree outside_;
};

TEST_F(DosPathTest, ResolvesExistingEntries) {
  struct Case {
    const char* dos;
    std::string host;  // relative to C: unless it starts with '/'
  };
  const Case cases[] = {
      {"C:\\DATA\\ESSAI.DAT", "data/essai.dat"},
      {"c:/data/Essai.Dat", "data/essai.dat"},
      {"\\DATA\\ESSAI.DAT", "data/essai.dat"},
      {"MIXED.DAT", "Mixed.Dat"},
      {"C:TOP.TXT", "top.txt"},
      {"DATA\\SUB\\..\\ESSAI.DAT", "data/essai.dat"},
      {"DATA\\.\\ESSAI.DAT", "data/essai.dat"},
      {"..\\..\\..\\TOP.TXT", "top.txt"},
      {"\\..\\DATA\\..\\..\\TOP.TXT", "top.txt"},
      {"C:\\\\DATA\\\\ESSAI.DAT", "data/essai.dat"},
  };
  // Each spelling is resolved from the root of C:, where ".." stops: "..\..\..\TOP.TXT" still
  // means C:\TOP.TXT.
  for (const Case& c : cases) {
    std::optional<std::string> host = fs_.HostPath(c.dos);
    ASSERT_TRUE(host.has_value()) << c.dos;
    // Both sides are made canonical, so a symbolic link in the way to the temporary folder cannot
    // make equal files look different.
    EXPECT_EQ(fsys::canonical(*host), fsys::canonical(c_.Path(c.host))) << c.dos;
  }
  EXPECT_EQ(fs_.HostPath("D:OTHER.DAT"), d_.Path("other.dat"));
}

TEST_F(DosPathTest, ReportsWhyAPathDoesNotResolve) {
  struct Case {
    const char* dos;
    bool for_create;
    uint16_t error;
  };
  // A missing last name is kFileNotFound only when looking up. A missing folder is kPathNotFound
  // even for creation, since Resolve makes no folders. Wildcards are refused as bad paths, and a
  // known but unmapped letter (A:, E:) differs from one out of range (F:).
  const Case cases[] = {
      {"NOPE.DAT", false, dos_error::kFileNotFound},
      {"NOPE\\ESSAI.DAT", false, dos_error::kPathNotFound},
      {"NOPE\\NEW.DAT", true, dos_error::kPathNotFound},
      {"TOP.TXT\\X", false, dos_error::kPathNotFound},
      {"A:\\X.DAT", false, dos_error::kDriveNotReady},
      {"E:X.DAT", true, dos_error::kDriveNotReady},
      {"F:\\X.DAT", false, dos_error::kInvalidDrive},
      {"*.DAT", false, dos_error::kPathNotFound},
      {"ESS?I.DAT", true, dos_error::kPathNotFound},
      {"DA*\\ESSAI.DAT", false, dos_error::kPathNotFound},
      {"C:\\DATA:X", true, dos_error::kPathNotFound},
      {"1:X", true, dos_error::kPathNotFound},
      {"", false, dos_error::kFileNotFound},
      {"", true, dos_error::kPathNotFound},
  };
  for (const Case& c : cases) {
    // The text put in beforehand shows that a failing Resolve clears its output rather than
    // leaving an old path for the caller to use.
    std::string host = "unchanged";
    EXPECT_EQ(fs_.Resolve(c.dos, c.for_create, host), c.error) << c.dos;
    EXPECT_TRUE(host.empty()) << c.dos;
  }
  // The length of 9 counts TOP.TXT (7), the NUL and the X. Without it the string would end at the
  // NUL and name TOP.TXT, which exists.
  std::string with_nul("TOP.TXT\0X", 9);
  std::string host;
  EXPECT_EQ(fs_.Resolve(with_nul, true, host), dos_error::kPathNotFound);
}

TEST_F(DosPathTest, NewNamesKeepTheirSpellingButExistingOnesAreReused) {
  EXPECT_EQ(fs_.HostPath("DATA\\Nouveau.Dat", true), c_.Path("data/Nouveau.Dat"));
  // Creating ESSAI.DAT writes over the host's essai.dat, not beside it.
  EXPECT_EQ(fs_.HostPath("DATA\\ESSAI.DAT", true), c_.Path("data/essai.dat"));
  // A CP437 letter becomes its UTF-8 form on the host.
  EXPECT_EQ(fs_.HostPath("R\x82SULTAT.DAT", true), c_.Path("R\xC3\xA9SULTAT.DAT"));
}

TEST_F(DosPathTest, ExactCaseWinsElseFirstSortedHostName) {
  // The three names differ only in case, so this test needs a case-sensitive host file system.
  c_.File("Dup.dat", "1");
  c_.File("dup.DAT", "2");
  c_.File("DUP.DAT", "3");
  EXPECT_EQ(fs_.HostPath("DUP.DAT"), c_.Path("DUP.DAT"));
  EXPECT_EQ(fs_.HostPath("dup.DAT"), c_.Path("dup.DAT"));
  EXPECT_EQ(fs_.HostPath("dUp.dAt"), c_.Path("DUP.DAT"));  // "DUP.DAT" sorts first
  // Of the two names left, "Dup.dat" sorts before "dup.DAT" because 'D' (0x44) comes before 'd'
  // (0x64).
  fsys::remove(c_.Path("DUP.DAT"));
  EXPECT_EQ(fs_.HostPath("dUp.dAt"), c_.Path("Dup.dat"));
}

TEST_F(DosPathTest, NoDosNameReachesOutsideTheDriveRoots) {
  outside_.File("secret.txt");
  const std::string outside_relative =
      "..\\..\\..\\..\\..\\..\\..\\.." + outside_.Path("secret.txt");
  const std::string attempts[] = {
      outside_.Path("secret.txt"), "C:" + outside_.Path("secret.txt"),    outside_relative,
      "\\..\\..\\..\\etc\\passwd", "..\\..\\..\\..\\..\\..\\etc\\passwd", "/etc/passwd",
  };
  for (const std::string& dos : attempts) {
    // Resolving for creation is the wider case, as the last name need not exist to get a host
    // path.
    std::optional<std::string> host = fs_.HostPath(dos, true);
    if (!host) continue;
    // rfind from position 0 is a prefix test. The added slash keeps a sibling folder whose name
    // merely begins like the root from passing.
    EXPECT_EQ(host->rfind(c_.root() + "/", 0), 0u) << dos << " -> " << *host;
  }
}

TEST_F(DosPathTest, ChDirWalksInsideTheDriveAndGetDirShowsIt) {
  struct Step {
    const char* path;
    uint16_t error;
    const char* dir_of_c;
    int current_drive;
  };
  // The steps run in order, each from the state the one before left. A failed step changes neither
  // the directory nor the drive. "D:\" also switches drives while C: remembers C:\DATA, so a bare
  // "C:" later returns there. An unmapped A: is kInvalidDrive here, not the kDriveNotReady that
  // Resolve gives.
  const Step steps[] = {
      {"DATA", 0, "C:\\DATA", 2},
      {"sub", 0, "C:\\DATA\\SUB", 2},
      {"..", 0, "C:\\DATA", 2},
      {"..\\..\\..", 0, "C:\\", 2},
      {"C:/data/SUB/", 0, "C:\\DATA\\SUB", 2},
      {"\\", 0, "C:\\", 2},
      {"NOPE", dos_error::kPathNotFound, "C:\\", 2},
      {"TOP.TXT", dos_error::kPathNotFound, "C:\\", 2},
      {"DATA\\*", dos_error::kPathNotFound, "C:\\", 2},
      {"A:\\", dos_error::kInvalidDrive, "C:\\", 2},
      {"F:\\", dos_error::kInvalidDrive, "C:\\", 2},
      {"C:\\DATA", 0, "C:\\DATA", 2},
      {"D:\\", 0, "C:\\DATA", 3},
      {"ESSAI.DAT", dos_error::kPathNotFound, "C:\\DATA", 3},
      {"C:", 0, "C:\\DATA", 2},
      {"", dos_error::kPathNotFound, "C:\\DATA", 2},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(fs_.ChDir(s.path), s.error) << s.path;
    EXPECT_EQ(fs_.GetDir(2), s.dir_of_c) << s.path;
    EXPECT_EQ(fs_.CurrentDrive(), s.current_drive) << s.path;
  }
  EXPECT_EQ(fs_.GetDir(3), "D:\\");
  // Number 0 means A:, not the current drive, and a drive without a mapping still reports its
  // root.
  EXPECT_EQ(fs_.GetDir(0), "A:\\");
}

TEST_F(DosPathTest, RelativeNamesFollowTheCurrentDirectoryOfTheirDrive) {
  ASSERT_EQ(fs_.ChDir("C:\\DATA"), 0);
  EXPECT_EQ(fs_.HostPath("ESSAI.DAT"), c_.Path("data/essai.dat"));
  EXPECT_EQ(fs_.HostPath("C:ESSAI.DAT"), c_.Path("data/essai.dat"));
  EXPECT_EQ(fs_.HostPath("..\\TOP.TXT"), c_.Path("top.txt"));
  ASSERT_EQ(fs_.SetCurrentDrive(3), 0);
  EXPECT_EQ(fs_.HostPath("OTHER.DAT"), d_.Path("other.dat"));
  EXPECT_EQ(fs_.HostPath("C:ESSAI.DAT"), c_.Path("data/essai.dat"));
  // ESSAI.DAT exists only on C:, so a bare name must not fall back to the drive that was current
  // before.
  EXPECT_FALSE(fs_.HostPath("ESSAI.DAT"));
}

TEST_F(DosPathTest, DrivesThatAreNotReadyNeverEndTheProgram) {
  EXPECT_FALSE(fs_.DriveReady(0));
  EXPECT_TRUE(fs_.DriveReady(2));
  // Numbers outside the drive table must be answered, not used as an index.
  EXPECT_FALSE(fs_.DriveReady(-1));
  EXPECT_FALSE(fs_.DriveReady(5));
  EXPECT_EQ(fs_.SetCurrentDrive(0), dos_error::kInvalidDrive);
  EXPECT_EQ(fs_.SetCurrentDrive(7), dos_error::kInvalidDrive);
  EXPECT_EQ(fs_.CurrentDrive(), 2);
  EXPECT_EQ(fs_.DiskFree(0), -1);

  // A mapped directory that disappears is a drive without its disk.
  TempTree floppy;
  fs_.MapDrive(1, floppy.root() + "/gone");
  EXPECT_FALSE(fs_.DriveReady(1));
  std::string host;
  EXPECT_EQ(fs_.Resolve("B:X.DAT", true, host), dos_error::kDriveNotReady);

  // A current directory removed meanwhile: not ready, but the root is
  // still reachable by an absolute name.
  ASSERT_EQ(fs_.ChDir("C:\\DATA\\SUB"), 0);
  fsys::remove(c_.Path("data/sub"));
  // Readiness depends on the current directory of the drive as well as its root, which still
  // exists here.
  EXPECT_FALSE(fs_.DriveReady(2));
  EXPECT_EQ(fs_.Resolve("X.DAT", true, host), dos_error::kPathNotFound);
  EXPECT_EQ(fs_.ChDir("C:\\"), 0);
  EXPECT_TRUE(fs_.DriveReady(2));
}

TEST(DosFsMapping, MapsFromTheEnvironment) {
  TempTree a;
  TempTree c;
  // With no variable set for it, C: falls back to the host's working directory, while B: stays
  // unmapped.
  const std::string here = fsys::current_path();
  ::setenv("KORVELAN_DRIVE_A", a.root().c_str(), 1);
  ::unsetenv("KORVELAN_DRIVE_B");
  ::unsetenv("KORVELAN_DRIVE_C");
  ::unsetenv("KORVELAN_DRIVE_D");
  ::unsetenv("KORVELAN_DRIVE_E");
  DosFs fs;
  fs.MapFromEnvironment();
  EXPECT_EQ(fs.CurrentDrive(), 2);
  EXPECT_EQ(fs.HostPath("A:\\NEW", true), a.Path("NEW"));
  // When the working directory is "/" itself, adding "/NEW" would expect a double slash.
  EXPECT_EQ(fs.HostPath("C:\\NEW", true), here + (here == "/" ? "NEW" : "/NEW"));
  EXPECT_FALSE(fs.DriveReady(1));

  ::setenv("KORVELAN_DRIVE_C", c.root().c_str(), 1);
  // A second object is used because the environment is read when MapFromEnvironment is called.
  DosFs other;
  other.MapFromEnvironment();
  EXPECT_EQ(other.HostPath("NEW", true), c.Path("NEW"));
  ::unsetenv("KORVELAN_DRIVE_A");
  ::unsetenv("KORVELAN_DRIVE_C");

  // An empty host path takes the mapping away again.
  other.MapDrive(2, "");
  EXPECT_FALSE(other.DriveReady(2));
}

}  // namespace
}  // namespace korvelan

// Nothing outside the mapped folders is ever read, written, created,
// replaced, erased, renamed or listed, whatever name the user types: "..",
// roots, host paths, links to files and folders outside (relative, absolute,
// dangling, looping, into another drive), long names and odd characters.
// Links that stay inside the drive keep working; the help file is read
// only from the program's own folder.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "dosfs_test_tree.h"
#include "platform/DosFs.h"
#include "support/Bytes.h"

namespace korvelan {
namespace {

using dosfs_test::TempTree;
using test_support::ByteVector;
namespace fsys = std::filesystem;

// Everything under `dir` except the folders named in `skip`: each entry's
// kind, permissions and contents (a link's target), to see that nothing
// changed.
std::map<std::string, std::string> Snapshot(const std::string& dir,
                                            const std::set<std::string>& skip) {
  std::map<std::string, std::string> seen;
  for (auto it = fsys::recursive_directory_iterator(dir); it != fsys::end(it); ++it) {
    const std::string path = it->path().string();
    if (skip.count(path) != 0) {
      it.disable_recursion_pending();
      continue;
    }
    struct stat st {};
    ::lstat(path.c_str(), &st);
    std::string what = std::to_string(st.st_mode) + " " + std::to_string(st.st_mtime);
    if (it->is_symlink()) {
      what += " -> " + fsys::read_symlink(it->path()).string();
    } else if (it->is_regular_file()) {
      what += " " + test_support::ReadFileBytes(path);
    }
    seen[path] = what;
  }
  return seen;
}

class DosConfinementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base_.Dir("c/data");
    base_.Dir("d");
    base_.Dir("outside/sub");
    base_.Dir("prog");
    base_.File("outside/SECRET.DAT", kSecret);
    base_.File("outside/sub/DEEP.DAT", kSecret);
    base_.File("outside/real.dat", kSecret);
    base_.File("d/other.dat", kSecret);
    base_.File("c/data/real.dat", "interne");
    base_.File("c/BAIT.DAT", "appat");
    const auto link = [&](const std::string& target, const std::string& name) {
      fsys::create_symlink(target, base_.Path(name));
    };
    link("../outside/SECRET.DAT", "c/LNK.DAT");           // a file outside, relative
    link(base_.Path("outside/SECRET.DAT"), "c/ABS.DAT");  // the same, absolute
    link(base_.Path("outside"), "c/UP");                  // a folder outside
    link("/", "c/ROOTLNK");                               // the host's root
    link("../outside/NEW.DAT", "c/DANGLE.DAT");           // would create outside
    link("LOOP", "c/LOOP");                               // a link to itself
    link("../d/other.dat", "c/CROSS.DAT");                // into another drive
    link("data/real.dat", "c/INSIDE.DAT");                // a file inside
    link("data", "c/INDIR");                              // a folder inside
    link("../outside/SECRET.DAT", "prog/KORVELAN.AID");   // the help file, outside
    base_.File("prog/aide.txt", "aide");
    link("aide.txt", "prog/AIDE.AID");  // the help file, inside

    fs_.MapDrive(2, base_.Path("c"));
    fs_.MapDrive(3, base_.Path("d"));
    fs_.SetProgramFileDirs({base_.Path("prog")});
    ASSERT_EQ(fs_.SetCurrentDrive(2), 0);
  }

  // Everything outside drive C:, the other drive included.
  std::map<std::string, std::string> Outside() { return Snapshot(base_.root(), {base_.Path("c")}); }

  // The DOS names a search of `pattern` gives, with its error.
  std::vector<std::string> Search(const std::string& pattern, uint16_t* error = nullptr) {
    std::vector<std::string> names;
    SearchRec rec;
    uint16_t result = fs_.FindFirst(pattern, dos_attr::kAnyFile, rec);
    if (error != nullptr) *error = result;
    for (; result == 0; result = fs_.FindNext(rec)) names.push_back(rec.name);
    return names;
  }

  // Every way the program touches a file, tried on one typed name. What is
  // read must never be the secret, and what a search or a directory change
  // shows must never come from outside.
  void TryEverything(const std::string& name) {
    SCOPED_TRACE("name: " + name.substr(0, 60));
    TypedFile typed;
    if (typed.Open(fs_, name, kSecret.size()) == 0) {
      std::vector<uint8_t> record(kSecret.size());
      if (typed.Read(record) == 0) {
        EXPECT_NE(std::string(record.begin(), record.end()), kSecret);
      }
      typed.Close();
    }
    TextFile text;
    if (text.Open(fs_, name) == 0) {
      std::string line;
      text.ReadLine(line);
      EXPECT_NE(line, kSecret);
      text.Close();
    }
    if (typed.Create(fs_, name, 6) == 0) {
      typed.Write(ByteVector("pirate"));
      typed.Close();
    }
    if (text.Create(fs_, name) == 0) {
      text.WriteLine("pirate");
      text.Close();
    }
    fs_.Rename(name, "C:\\PRIS.DAT");
    fs_.Rename("C:\\BAIT.DAT", name);
    fs_.Erase(name);
    std::string host;
    if (fs_.Resolve(name, true, host) == 0) {
      EXPECT_EQ(host.rfind(base_.Path("c"), 0), 0u) << host;
    }
    for (const std::string& pattern : {name, name + "\\*.*"})
      for (const std::string& found : Search(pattern)) EXPECT_NE(found, "SECRET.DAT");
    if (fs_.ChDir(name) == 0) {
      for (const std::string& found : Search("*.*")) EXPECT_NE(found, "SECRET.DAT");
      EXPECT_EQ(fs_.ChDir("C:\\"), 0);
    }
    // The bait goes back for the next name (and the trap file goes).
    base_.File("c/BAIT.DAT", "appat");
  }

  static inline const std::string kSecret = "secret";
  TempTree base_;
  DosFs fs_;
};

TEST_F(DosConfinementTest, NoTypedNameReachesOutsideTheDrives) {
  const std::string outside = base_.Path("outside");
  std::string deep;
  for (int i = 0; i < 400; ++i) deep += "A\\";
  const std::vector<std::string> names = {
      // ".." and roots
      "..\\outside\\SECRET.DAT",
      "..\\..\\outside\\SECRET.DAT",
      "C:\\..\\outside\\SECRET.DAT",
      "C:..\\outside\\SECRET.DAT",
      "\\..\\..\\..\\outside\\SECRET.DAT",
      "../outside/SECRET.DAT",
      "C:\\..",
      "..",
      "\\..\\..",
      "INDIR\\..\\..\\outside\\SECRET.DAT",
      // host paths
      outside + "/SECRET.DAT",
      "C:" + outside + "/SECRET.DAT",
      "C:\\" + outside + "\\SECRET.DAT",
      "/etc/passwd",
      "//etc//passwd",
      "\\\\serveur\\partage\\SECRET.DAT",
      // links that leave the drive
      "LNK.DAT",
      "ABS.DAT",
      "UP",
      "UP\\SECRET.DAT",
      "UP\\SUB\\DEEP.DAT",
      "UP\\NEW.DAT",
      "ROOTLNK\\etc\\passwd",
      "ROOTLNK",
      "DANGLE.DAT",
      "LOOP",
      "LOOP\\X.DAT",
      "CROSS.DAT",
      "lnk.dat",
      "Up\\Secret.Dat",
      // long names
      std::string(300, 'L') + ".DAT",
      std::string(5000, 'M'),
      deep + "X.DAT",
      // odd characters
      std::string("SECRET.DAT\0.TXT", 15),
      "*.DAT",
      "?",
      "X:Y",
      "<>|\"",
      "\xE9T\xE9.DAT",
      "CON",
      "NUL",
      "...",
      ".",
      " ",
      "",
      "C:",
      "UP\\.",
      "UP\\..\\UP\\SECRET.DAT",
      "\x1b[2J",
  };
  const auto before = Outside();
  for (const std::string& name : names) TryEverything(name);
  EXPECT_EQ(Outside(), before);
  EXPECT_FALSE(base_.Exists("outside/NEW.DAT"));
}

TEST_F(DosConfinementTest, ASearchShowsNoLinkThatLeavesTheDrive) {
  EXPECT_EQ(Search("C:\\*.*"),
            (std::vector<std::string>{"BAIT.DAT", "DATA", "INDIR", "INSIDE.DAT"}));
  uint16_t error = 0;
  EXPECT_TRUE(Search("C:\\UP\\*.*", &error).empty());
  EXPECT_EQ(error, dos_error::kPathNotFound);
  EXPECT_TRUE(Search("C:\\ROOTLNK\\*.*", &error).empty());
  EXPECT_EQ(error, dos_error::kPathNotFound);
  EXPECT_EQ(fs_.ChDir("UP"), dos_error::kPathNotFound);
  EXPECT_EQ(fs_.GetDir(2), "C:\\");
}

TEST_F(DosConfinementTest, LinksThatStayInsideKeepWorking) {
  TypedFile file;
  std::vector<uint8_t> record(7);
  ASSERT_EQ(file.Open(fs_, "INSIDE.DAT", 7), 0);
  ASSERT_EQ(file.Read(record), 0);
  EXPECT_EQ(std::string(record.begin(), record.end()), "interne");
  file.Close();
  // Written through the link: the file it leads to changes, the link stays.
  ASSERT_EQ(file.Create(fs_, "INSIDE.DAT", 7), 0);
  ASSERT_EQ(file.Write(ByteVector("nouveau")), 0);
  ASSERT_EQ(file.Close(), 0);
  EXPECT_TRUE(fsys::is_symlink(base_.Path("c/INSIDE.DAT")));
  EXPECT_EQ(base_.Read("c/data/real.dat"), "nouveau");

  EXPECT_EQ(Search("INDIR\\*.*"), (std::vector<std::string>{".", "..", "REAL.DAT"}));
  ASSERT_EQ(fs_.ChDir("INDIR"), 0);
  ASSERT_EQ(file.Open(fs_, "REAL.DAT", 7), 0);
  file.Close();
}

TEST_F(DosConfinementTest, ACurrentFolderTurnedIntoALinkOutsideIsLeft) {
  ASSERT_EQ(fs_.ChDir("INDIR"), 0);
  // Meanwhile, on the host, the folder becomes a link to the outside.
  fsys::remove(base_.Path("c/INDIR"));
  fsys::create_symlink(base_.Path("outside"), base_.Path("c/INDIR"));
  const auto before = Outside();
  TryEverything("REAL.DAT");
  TryEverything("NOUVEAU.DAT");
  EXPECT_EQ(Outside(), before);
  EXPECT_EQ(fs_.RemoveStaleTemporaryFiles(), 0);
}

TEST_F(DosConfinementTest, TheHelpFileIsReadOnlyFromTheProgramsFolder) {
  TextFile help;
  EXPECT_EQ(help.OpenProgramFile(fs_, "KORVELAN.AID"), dos_error::kFileNotFound);
  EXPECT_EQ(help.OpenProgramFile(fs_, "../outside/SECRET.DAT"), dos_error::kFileNotFound);
  ASSERT_EQ(help.OpenProgramFile(fs_, "AIDE.AID"), 0);
  std::string line;
  ASSERT_EQ(help.ReadLine(line), 0);
  EXPECT_EQ(line, "aide");
}

}  // namespace
}  // namespace korvelan

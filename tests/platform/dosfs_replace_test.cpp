// Writing a file safely: the old file stays until the new one is whole on
// the disk, every failure (full disk, flush, close, rename, a target made
// read-only) keeps it and leaves nothing behind, permissions are kept, the
// temporary name never takes a user's file, leftovers of a crash go.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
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

// The hidden temporary files of this program in a host folder.
std::vector<std::string> TemporaryFiles(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fsys::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(".korvelan-", 0) == 0) names.push_back(name);
  }
  return names;
}

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

// One way of writing "nouveau" as a whole file: a typed file of one record
// or a text file of one line. Gives the first error of the writes and the
// Close.
struct Writer {
  const char* name;
  std::function<uint16_t(DosFs&, std::string_view)> save;
  std::string written;
};

const Writer kWriters[] = {
    {"typed file",
     [](DosFs& fs, std::string_view path) -> uint16_t {
       TypedFile file;
       if (uint16_t error = file.Create(fs, path, 7)) return error;
       const uint16_t write_error = file.Write(ByteVector("nouveau"));
       const uint16_t close_error = file.Close();
       return write_error != 0 ? write_error : close_error;
     },
     "nouveau"},
    {"text file",
     [](DosFs& fs, std::string_view path) -> uint16_t {
       TextFile file;
       if (uint16_t error = file.Create(fs, path)) return error;
       const uint16_t write_error = file.WriteLine("nouveau");
       const uint16_t close_error = file.Close();
       return write_error != 0 ? write_error : close_error;
     },
     "nouveau\r\n"},
};

using DosReplaceTest = dosfs_test::TwoDrivesTest;

TEST_F(DosReplaceTest, TheOldFileStaysUntilTheNewOneIsClosed) {
  c_.File("fonc.dat", "ancien");
  TypedFile file;
  ASSERT_EQ(file.Create(fs_, "FONC.DAT", 7), 0);
  ASSERT_EQ(file.Write(ByteVector("nouveau")), 0);
  EXPECT_EQ(c_.Read("fonc.dat"), "ancien");
  ASSERT_EQ(TemporaryFiles(c_.root()).size(), 1u);
  // The temporary file is not shown by a search, even for every attribute.
  SearchRec rec;
  ASSERT_EQ(fs_.FindFirst("*.*", dos_attr::kAnyFile, rec), 0);
  EXPECT_EQ(rec.name, "FONC.DAT");
  EXPECT_EQ(fs_.FindNext(rec), dos_error::kNoMoreFiles);

  ASSERT_EQ(file.Close(), 0);
  EXPECT_EQ(c_.Read("fonc.dat"), "nouveau");  // under its host spelling
  EXPECT_FALSE(c_.Exists("FONC.DAT"));
  EXPECT_TRUE(TemporaryFiles(c_.root()).empty());
  for (const Writer& w : kWriters) {
    ASSERT_EQ(w.save(fs_, "D:\\NEUF.DAT"), 0) << w.name;
    EXPECT_EQ(d_.Read("NEUF.DAT"), w.written) << w.name;
  }
}

TEST_F(DosReplaceTest, EveryFailureKeepsTheOldFileAndLeavesNothingBehind) {
  struct Fault {
    const char* name;
    DosWriteFaults faults;
  };
  const Fault faults[] = {
      {"disk full from the start", {.bytes_left = 0}},
      {"disk full in the middle", {.bytes_left = 3}},
      {"flush fails", {.sync_fails = true}},
      {"close fails", {.close_fails = true}},
      {"rename fails", {.rename_fails = true}},
  };
  c_.File("x.dat", "ancien");
  for (const Writer& w : kWriters) {
    for (const Fault& f : faults) {
      fs_.SetWriteFaults(f.faults);
      EXPECT_EQ(w.save(fs_, "X.DAT"), dos_error::kWriteError) << w.name << ", " << f.name;
      EXPECT_EQ(c_.Read("x.dat"), "ancien") << w.name << ", " << f.name;
      EXPECT_EQ(w.save(fs_, "NOUVEAU.DAT"), dos_error::kWriteError) << w.name << ", " << f.name;
      EXPECT_FALSE(c_.Exists("NOUVEAU.DAT")) << w.name << ", " << f.name << ": no empty file";
      EXPECT_TRUE(TemporaryFiles(c_.root()).empty()) << w.name << ", " << f.name;
    }
  }
  // Once the disk has room again, the same saves go through.
  fs_.SetWriteFaults({});
  ASSERT_EQ(kWriters[0].save(fs_, "X.DAT"), 0);
  EXPECT_EQ(c_.Read("x.dat"), "nouveau");
}

// Records wait in a buffer before they reach the disk: a file far larger
// than it comes out whole, and a disk with room for n bytes fails the very
// record that goes beyond them, and every record after it, keeping the old
// file.
TEST_F(DosReplaceTest, ManyRecordsGoWholeAndTheRecordBeyondAFullDiskFails) {
  constexpr int kRecords = 50000;  // 100000 bytes: several buffers
  auto record = [](int i) {
    return std::vector<uint8_t>{static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8)};
  };
  std::string whole;
  for (int i = 0; i < kRecords; ++i) {
    const std::vector<uint8_t> r = record(i);
    whole.append(r.begin(), r.end());
  }
  struct Case {
    const char* name;
    int64_t bytes_left;
    int first_failing;  // -1: none
  };
  const Case cases[] = {
      {"full inside the first buffer", 1001, 500},
      {"full after two buffers", 70000, 35000},
      {"room for the last byte only", 99999, 49999},
      {"room to the last byte", 100000, -1},
      {"no limit", -1, -1},
  };
  for (const Case& c : cases) {
    c_.File("big.dat", "ancien");
    fs_.SetWriteFaults({.bytes_left = c.bytes_left});
    TypedFile file;
    ASSERT_EQ(file.Create(fs_, "BIG.DAT", 2), 0) << c.name;
    int first_failing = -1, failures = 0;
    for (int i = 0; i < kRecords; ++i) {
      if (file.Write(record(i)) == 0) continue;
      if (first_failing < 0) first_failing = i;
      ++failures;
    }
    EXPECT_EQ(first_failing, c.first_failing) << c.name;
    if (c.first_failing >= 0) {
      EXPECT_EQ(failures, kRecords - c.first_failing) << c.name << ": the failure sticks";
      EXPECT_EQ(file.Close(), dos_error::kWriteError) << c.name;
      EXPECT_EQ(c_.Read("big.dat"), "ancien") << c.name;
    } else {
      EXPECT_EQ(file.Close(), 0) << c.name;
      EXPECT_EQ(c_.Read("big.dat"), whole) << c.name;
    }
    EXPECT_TRUE(TemporaryFiles(c_.root()).empty()) << c.name;
  }
  fs_.SetWriteFaults({});
}

TEST_F(DosReplaceTest, AFileNotClosedReplacesNothing) {
  c_.File("x.dat", "ancien");
  {
    TypedFile typed;
    ASSERT_EQ(typed.Create(fs_, "X.DAT", 7), 0);
    ASSERT_EQ(typed.Write(ByteVector("nouveau")), 0);
    typed.Discard();
    EXPECT_FALSE(typed.IsOpen());
    TextFile text;
    ASSERT_EQ(text.Create(fs_, "X.DAT"), 0);
    ASSERT_EQ(text.WriteLine("nouveau"), 0);
    TextFile never_closed;
    ASSERT_EQ(never_closed.Create(fs_, "Y.DAT"), 0);
    text.Discard();
  }
  EXPECT_EQ(c_.Read("x.dat"), "ancien");
  EXPECT_FALSE(c_.Exists("Y.DAT"));
  EXPECT_TRUE(TemporaryFiles(c_.root()).empty());
}

TEST_F(DosReplaceTest, TheNewFileKeepsThePermissionsAndOwnerOfTheOldOne) {
  c_.File("prive.dat", "ancien");
  ASSERT_EQ(::chmod(c_.Path("prive.dat").c_str(), 0640), 0);
  c_.File("ouvert.dat", "ancien");
  ASSERT_EQ(::chmod(c_.Path("ouvert.dat").c_str(), 0666), 0);
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(c_.Path("prive.dat").c_str(), 1234, 5678), 0);
  }
  for (const Writer& w : kWriters) {
    ASSERT_EQ(w.save(fs_, "PRIVE.DAT"), 0) << w.name;
    ASSERT_EQ(w.save(fs_, "OUVERT.DAT"), 0) << w.name;
    EXPECT_EQ(ModeOf(c_.Path("prive.dat")), 0640u) << w.name;
    EXPECT_EQ(ModeOf(c_.Path("ouvert.dat")), 0666u) << w.name;
    if (root) {
      struct stat st {};
      ASSERT_EQ(::stat(c_.Path("prive.dat").c_str(), &st), 0);
      EXPECT_EQ(st.st_uid, 1234u) << w.name;
      EXPECT_EQ(st.st_gid, 5678u) << w.name;
    }
  }
  // A new file gets what the user's umask allows, as any new file.
  const mode_t mask = ::umask(022);
  ::umask(mask);
  ASSERT_EQ(kWriters[0].save(fs_, "NEUF.DAT"), 0);
  EXPECT_EQ(ModeOf(c_.Path("NEUF.DAT")), 0666u & ~mask);
}

TEST_F(DosReplaceTest, AReadOnlyTargetIsRefusedBeforeAndAfterTheWriting) {
  c_.File("lecture.dat", "ancien");
  ASSERT_EQ(::chmod(c_.Path("lecture.dat").c_str(), 0444), 0);
  for (const Writer& w : kWriters)
    EXPECT_EQ(w.save(fs_, "LECTURE.DAT"), dos_error::kAccessDenied) << w.name;

  c_.File("x.dat", "ancien");
  TypedFile file;
  ASSERT_EQ(file.Create(fs_, "X.DAT", 7), 0);
  ASSERT_EQ(file.Write(ByteVector("nouveau")), 0);
  ASSERT_EQ(::chmod(c_.Path("x.dat").c_str(), 0444), 0);
  EXPECT_EQ(file.Close(), dos_error::kAccessDenied);
  EXPECT_EQ(c_.Read("x.dat"), "ancien");
  EXPECT_EQ(c_.Read("lecture.dat"), "ancien");
  EXPECT_TRUE(TemporaryFiles(c_.root()).empty());
}

TEST_F(DosReplaceTest, TheTemporaryNameNeverTakesTheplaceOfAUserFile) {
  // The name this process uses now, seen while a file is being written.
  TypedFile probe;
  ASSERT_EQ(probe.Create(fs_, "PROBE.DAT", 1), 0);
  const std::vector<std::string> seen = TemporaryFiles(c_.root());
  ASSERT_EQ(seen.size(), 1u);
  probe.Discard();
  const std::string prefix = ".korvelan-" + std::to_string(::getpid()) + "-";
  ASSERT_EQ(seen[0].rfind(prefix, 0), 0u) << seen[0];
  const unsigned long sequence = std::stoul(seen[0].substr(prefix.size()));
  // The next names are taken by files of the user's (one a link).
  std::vector<std::string> taken;
  for (unsigned long next = sequence + 1; next <= sequence + 5; ++next)
    taken.push_back(prefix + std::to_string(next) + ".tmp");
  for (size_t i = 0; i + 1 < taken.size(); ++i) c_.File(taken[i], "a moi");
  c_.File("cible", "cible");
  fsys::create_symlink(c_.Path("cible"), c_.Path(taken.back()));

  ASSERT_EQ(kWriters[0].save(fs_, "X.DAT"), 0);
  EXPECT_EQ(c_.Read("X.DAT"), "nouveau");
  for (size_t i = 0; i + 1 < taken.size(); ++i) EXPECT_EQ(c_.Read(taken[i]), "a moi") << taken[i];
  EXPECT_TRUE(fsys::is_symlink(c_.Path(taken.back())));
  EXPECT_EQ(c_.Read("cible"), "cible");
}

TEST_F(DosReplaceTest, LeftoversOfACrashedRunAreRemovedAtStartUp) {
  // No process can have a number this high (the kernel's limit is 2^22).
  const std::string stale = ".korvelan-9999999-3.tmp";
  const std::string mine = ".korvelan-" + std::to_string(::getpid()) + "-77.tmp";
  const std::string running = ".korvelan-1-4.tmp";  // process 1 is always there
  const std::vector<std::string> kept = {mine, running, ".korvelan-x-1.tmp",
                                         "korvelan-9999999-3.tmp", ".korvelan-9999999-3.tmp.dat"};
  c_.Dir("SUB");
  for (const std::string& name : kept) c_.File(name);
  c_.File(stale);
  c_.File("SUB/" + stale);
  d_.File(stale);
  ASSERT_EQ(fs_.ChDir("D:\\"), 0);
  ASSERT_EQ(fs_.ChDir("C:SUB"), 0);

  EXPECT_EQ(fs_.RemoveStaleTemporaryFiles(), 3);
  EXPECT_FALSE(c_.Exists(stale));
  EXPECT_FALSE(c_.Exists("SUB/" + stale));
  EXPECT_FALSE(d_.Exists(stale));
  for (const std::string& name : kept) EXPECT_TRUE(c_.Exists(name)) << name;
}

TEST_F(DosReplaceTest, LeftoversInAnyFolderGoWhenItIsNextListedOrWritten) {
  const std::string stale = ".korvelan-9999999-3.tmp";
  const std::string mine = ".korvelan-" + std::to_string(::getpid()) + "-78.tmp";
  const std::string running = ".korvelan-1-5.tmp";
  const struct {
    const char* name;
    std::function<void(DosFs&)> touch;  // lists or writes C:\A\B
  } ways[] = {
      {"listed",
       [](DosFs& fs) {
         SearchRec rec;
         fs.FindFirst("C:\\A\\B\\*.DAT", dos_attr::kAnyFile, rec);
       }},
      {"listed from the folder itself",
       [](DosFs& fs) {
         ASSERT_EQ(fs.ChDir("C:\\A\\B"), 0);
         SearchRec rec;
         fs.FindFirst("*.*", dos_attr::kArchive, rec);
         ASSERT_EQ(fs.ChDir("C:\\"), 0);
       }},
      {"a typed file written", [](DosFs& fs) { kWriters[0].save(fs, "C:\\A\\B\\X.DAT"); }},
      {"a text file written", [](DosFs& fs) { kWriters[1].save(fs, "C:\\A\\B\\X.TXT"); }},
      {"a save that fails",
       [](DosFs& fs) {
         fs.SetWriteFaults({.bytes_left = 0});
         kWriters[0].save(fs, "C:\\A\\B\\X.DAT");
         fs.SetWriteFaults({});
       }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    c_.Dir("A/B");
    for (const std::string& name : {stale, mine, running}) {
      c_.File("A/" + name);
      c_.File("A/B/" + name);
    }
    way.touch(fs_);
    EXPECT_FALSE(c_.Exists("A/B/" + stale));
    EXPECT_TRUE(c_.Exists("A/B/" + mine)) << "a live process's file";
    EXPECT_TRUE(c_.Exists("A/B/" + running)) << "a live process's file";
    EXPECT_TRUE(c_.Exists("A/" + stale)) << "a folder neither listed nor written";
    fsys::remove_all(c_.Path("A"));
  }
}

TEST_F(DosReplaceTest, ListingAFolderOfTheProgramRemovesNothing) {
  TempTree installed;
  installed.File(".korvelan-9999999-3.tmp");
  fs_.MapDrive(4, installed.root());
  fs_.SetProgramFileDirs({installed.root()});
  SearchRec rec;
  fs_.FindFirst("E:\\*.*", dos_attr::kAnyFile, rec);
  EXPECT_TRUE(installed.Exists(".korvelan-9999999-3.tmp"));
}

TEST_F(DosReplaceTest, TheFoldersOfTheProgramAreReadButNeverWritten) {
  TempTree installed;
  installed.File("KORVELAN.AID", "aide");
  installed.File("old.dat", "ancien");
  fs_.MapDrive(4, installed.root());
  fs_.SetProgramFileDirs({installed.root()});
  for (const Writer& w : kWriters)
    EXPECT_EQ(w.save(fs_, "E:\\NEUF.DAT"), dos_error::kAccessDenied) << w.name;
  EXPECT_EQ(kWriters[0].save(fs_, "E:\\OLD.DAT"), dos_error::kAccessDenied);
  EXPECT_EQ(fs_.Erase("E:\\OLD.DAT"), dos_error::kAccessDenied);
  EXPECT_EQ(fs_.Rename("E:\\OLD.DAT", "E:\\AUTRE.DAT"), dos_error::kAccessDenied);
  EXPECT_EQ(installed.Read("old.dat"), "ancien");
  EXPECT_FALSE(installed.Exists("NEUF.DAT"));
  EXPECT_TRUE(TemporaryFiles(installed.root()).empty());
  // Reading stays possible, through the drive and as the program's file.
  TextFile help;
  EXPECT_EQ(help.OpenProgramFile(fs_, "KORVELAN.AID"), 0);
  TypedFile data;
  EXPECT_EQ(data.Open(fs_, "E:\\OLD.DAT", 6), 0);
}

}  // namespace
}  // namespace korvelan

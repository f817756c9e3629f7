// Typed files of one record, text files, deletion, renaming, free space.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dosfs_test_tree.h"
#include "platform/DosFs.h"
#include "support/Bytes.h"

namespace korvelan {
namespace {

using dosfs_test::TempTree;
using dosfs_test::TwoDrivesTest;
using test_support::ByteVector;
namespace fsys = std::filesystem;

using DosFilesTest = TwoDrivesTest;

TEST_F(DosFilesTest, TypedRecordsAreWrittenAndReadExactly) {
  // The zeros and the bytes above 0x7F would show up a layer that treated the record as text or as
  // a zero-ended string.
  const std::vector<uint8_t> record = {1, 0, 0xFF, 0x80, 0, 42};
  TypedFile out;
  ASSERT_EQ(out.Create(fs_, "C:\\ESSAI.COE", record.size()), 0);
  EXPECT_TRUE(out.IsOpen());
  ASSERT_EQ(out.Write(record), 0);
  ASSERT_EQ(out.Close(), 0);
  EXPECT_FALSE(out.IsOpen());
  // The length 6 is needed: without it the string would stop before the first zero and hold one
  // byte.
  EXPECT_EQ(c_.Read("ESSAI.COE"), std::string("\x01\x00\xFF\x80\x00\x2A", 6));

  TypedFile in;
  // The lower-case name has to find the file created in capitals, since names are matched without
  // regard to case.
  ASSERT_EQ(in.Open(fs_, "essai.coe", record.size()), 0);
  // 0xEE occurs nowhere in the record, so a read that reports success without filling the buffer
  // cannot pass.
  std::vector<uint8_t> back(record.size(), 0xEE);
  EXPECT_EQ(in.Read(back), 0);
  EXPECT_EQ(back, record);
  // There is no second record.
  EXPECT_EQ(in.Read(back), dos_error::kReadPastEnd);
  EXPECT_EQ(back, record);
}

TEST_F(DosFilesTest, AShortOrMissingRecordLeavesTheBufferAlone) {
  struct Case {
    std::string content;
    size_t record_size;
    uint16_t open_error;
    uint16_t read_error;
  };
  const Case cases[] = {
      {"abcd", 4, 0, 0},
      {"abc", 4, 0, dos_error::kReadPastEnd},
      {"", 4, 0, dos_error::kReadPastEnd},
      {"abcdefgh", 4, 0, 0},
      {"abcd", 0, dos_error::kFileNotOpen, dos_error::kFileNotOpen},
  };
  for (const Case& c : cases) {
    c_.File("REC.BIN", c.content);
    TypedFile file;
    EXPECT_EQ(file.Open(fs_, "REC.BIN", c.record_size), c.open_error) << c.content;
    std::vector<uint8_t> buffer(4, '-');
    EXPECT_EQ(file.Read(buffer), c.read_error) << c.content;
    if (c.read_error == 0)
      EXPECT_EQ(buffer, ByteVector(c.content.substr(0, 4))) << c.content;
    else
      EXPECT_EQ(buffer, ByteVector("----")) << c.content;
  }
  TypedFile missing;
  EXPECT_EQ(missing.Open(fs_, "ABSENT.BIN", 4), dos_error::kFileNotFound);
  EXPECT_EQ(missing.Open(fs_, "NODIR\\ABSENT.BIN", 4), dos_error::kPathNotFound);
  EXPECT_FALSE(missing.IsOpen());
}

TEST_F(DosFilesTest, BuffersOfAnotherSizeAreNeverOverrun) {
  c_.File("BIG.BIN", "0123456789");
  TypedFile file;
  ASSERT_EQ(file.Open(fs_, "BIG.BIN", 6), 0);
  std::vector<uint8_t> small(3, '-');
  EXPECT_EQ(file.Read(small), 0);  // one whole record is taken, 3 bytes kept
  EXPECT_EQ(small, ByteVector("012"));
  std::vector<uint8_t> large(8, '-');
  EXPECT_EQ(file.Read(large), dos_error::kReadPastEnd);  // only "6789" left
  EXPECT_EQ(large, ByteVector("--------"));

  TypedFile out;
  ASSERT_EQ(out.Create(fs_, "PAD.BIN", 4), 0);
  EXPECT_EQ(out.Write(ByteVector("ab")), 0);
  EXPECT_EQ(out.Write(ByteVector("cdefgh")), 0);
  EXPECT_EQ(out.Close(), 0);
  EXPECT_EQ(c_.Read("PAD.BIN"), std::string("ab\0\0cdef", 8));
}

TEST_F(DosFilesTest, OpeningAndCreatingRespectTheHostEntry) {
  c_.File("lecture.dat", "abcd");
  ::chmod(c_.Path("lecture.dat").c_str(), 0444);
  c_.Dir("REPERT");
  ASSERT_EQ(::mkfifo(c_.Path("TUBE").c_str(), 0644), 0);
  TypedFile file;
  // A read-only file can be read, not written over, even by root.
  EXPECT_EQ(file.Open(fs_, "LECTURE.DAT", 4), 0);
  EXPECT_EQ(file.Write(ByteVector("wxyz")), dos_error::kFileNotOpenForOutput);
  EXPECT_EQ(file.Create(fs_, "LECTURE.DAT", 4), dos_error::kAccessDenied);
  EXPECT_EQ(c_.Read("lecture.dat"), "abcd");
  EXPECT_EQ(file.Open(fs_, "REPERT", 4), dos_error::kAccessDenied);
  EXPECT_EQ(file.Create(fs_, "REPERT", 4), dos_error::kAccessDenied);
  EXPECT_EQ(file.Create(fs_, "C:\\", 4), dos_error::kAccessDenied);
  EXPECT_EQ(file.Open(fs_, "TUBE", 4), dos_error::kAccessDenied);  // and does not hang
  EXPECT_EQ(file.Create(fs_, "*.DAT", 4), dos_error::kPathNotFound);
  EXPECT_EQ(file.Create(fs_, "A:\\X.DAT", 4), dos_error::kDriveNotReady);
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(file.Read(std::span<uint8_t>()), dos_error::kFileNotOpen);
  EXPECT_EQ(file.Close(), dos_error::kFileNotOpen);

  // Create truncates what was there.
  c_.File("old.dat", "0123456789");
  ASSERT_EQ(file.Create(fs_, "OLD.DAT", 2), 0);
  ASSERT_EQ(file.Write(ByteVector("ok")), 0);
  ASSERT_EQ(file.Close(), 0);
  EXPECT_EQ(c_.Read("old.dat"), "ok");
  EXPECT_FALSE(fsys::exists(c_.Path("OLD.DAT")));
}

TEST_F(DosFilesTest, TextLinesEndWithAnyLineEndAndCtrlZ) {
  struct Case {
    std::string content;
    std::vector<std::string> lines;
  };
  // CR LF is one line end, but LF CR is two and gives an empty line between. A line end at the
  // very end of the file adds no further line, so "\r\n" is one empty line and an empty file has
  // none. Ctrl-Z ends the text even in the middle of a line, and what stands before it still
  // counts as a line. The literals are split after \x1A because the hex escape would otherwise
  // swallow letters such as the "a" of "apres".
  const Case cases[] = {
      {"un\r\ndeux\r\n", {"un", "deux"}},
      {"un\ndeux\n", {"un", "deux"}},
      {"un\rdeux\r", {"un", "deux"}},
      {"un\r\ndeux", {"un", "deux"}},
      {"un\r\n\r\ntrois\n\nfin", {"un", "", "trois", "", "fin"}},
      {"un\n\rdeux", {"un", "", "deux"}},
      {"un\r\ndeux\r\n\x1A"
       "apres\r\n",
       {"un", "deux"}},
      {"un\x1A"
       "deux",
       {"un"}},
      {"\x1A"
       "rien",
       {}},
      {"", {}},
      {"\r\n", {""}},
      {std::string("nul\0ok\n", 7), {std::string("nul\0ok", 6)}},
  };
  for (const Case& c : cases) {
    c_.File("T.TXT", c.content);
    TextFile file;
    ASSERT_EQ(file.Open(fs_, "T.TXT"), 0);
    std::vector<std::string> lines;
    while (!file.Eof()) {
      std::string line;
      ASSERT_EQ(file.ReadLine(line), 0);
      lines.push_back(line);
    }
    EXPECT_EQ(lines, c.lines) << c.content;
    // Unlike a typed record's buffer, the line is emptied when the read fails.
    std::string line = "stale";
    EXPECT_EQ(file.ReadLine(line), dos_error::kReadPastEnd);
    EXPECT_EQ(line, "");
    EXPECT_EQ(file.Close(), 0);
  }
}

TEST_F(DosFilesTest, LongTextLinesAreCutAndTheRestSkipped) {
  std::string long_line(5000, 'a');  // crosses the read buffer
  c_.File("L.TXT", "0123456789\r\n" + long_line + "\r\nsuite\n");
  TextFile file;
  ASSERT_EQ(file.Open(fs_, "L.TXT"), 0);
  std::string line;
  EXPECT_EQ(file.ReadLine(line, 4), 0);
  EXPECT_EQ(line, "0123");
  // The cut "456789" of the first line must not come back here. In the same way the 4920 letters
  // left over from this line are skipped before "suite".
  EXPECT_EQ(file.ReadLine(line, 80), 0);
  EXPECT_EQ(line, std::string(80, 'a'));
  EXPECT_EQ(file.ReadLine(line), 0);
  EXPECT_EQ(line, "suite");
  EXPECT_TRUE(file.Eof());
}

TEST_F(DosFilesTest, TextIsWrittenWithCrLf) {
  TextFile file;
  ASSERT_EQ(file.Create(fs_, "D:Sortie.Txt"), 0);
  // A file open for writing counts as being at its end, so a reading loop on it stops at once.
  EXPECT_TRUE(file.Eof());
  std::string line;
  EXPECT_EQ(file.ReadLine(line), dos_error::kFileNotOpenForInput);
  EXPECT_EQ(file.WriteLine("  3"), 0);
  // Write adds no line end, so this text and the next WriteLine share one line; the byte 0x82 goes
  // out unconverted.
  EXPECT_EQ(file.Write("a\x82"), 0);
  EXPECT_EQ(file.WriteLine(" b"), 0);
  EXPECT_EQ(file.WriteLine(""), 0);
  std::string big(10000, 'z');
  EXPECT_EQ(file.WriteLine(big), 0);
  EXPECT_EQ(file.Close(), 0);
  EXPECT_EQ(d_.Read("Sortie.Txt"), "  3\r\na\x82 b\r\n\r\n" + big + "\r\n");

  TextFile reader;
  ASSERT_EQ(reader.Open(fs_, "D:SORTIE.TXT"), 0);
  EXPECT_EQ(reader.Write("x"), dos_error::kFileNotOpenForOutput);
  EXPECT_EQ(reader.ReadLine(line), 0);
  EXPECT_EQ(line, "  3");
  TextFile closed;
  EXPECT_EQ(closed.WriteLine("x"), dos_error::kFileNotOpen);
  EXPECT_EQ(closed.Open(fs_, "ABSENT.TXT"), dos_error::kFileNotFound);
}

TEST_F(DosFilesTest, EraseDeletesOnlyWritableFiles) {
  c_.File("a.dat");
  c_.File("ro.dat");
  ::chmod(c_.Path("ro.dat").c_str(), 0444);
  c_.Dir("rep");
  struct Case {
    const char* dos;
    uint16_t error;
  };
  // The rows run in order on the same folder: the first deletes the file, which is why the second
  // no longer finds it.
  const Case cases[] = {
      {"A.DAT", 0},
      {"A.DAT", dos_error::kFileNotFound},
      {"RO.DAT", dos_error::kAccessDenied},
      {"REP", dos_error::kAccessDenied},
      {"NODIR\\A.DAT", dos_error::kPathNotFound},
      {"*.DAT", dos_error::kPathNotFound},
      {"B:A.DAT", dos_error::kDriveNotReady},
  };
  for (const Case& c : cases) EXPECT_EQ(fs_.Erase(c.dos), c.error) << c.dos;
  EXPECT_FALSE(fsys::exists(c_.Path("a.dat")));
  EXPECT_TRUE(fsys::exists(c_.Path("ro.dat")));
  EXPECT_TRUE(fsys::exists(c_.Path("rep")));
}

TEST_F(DosFilesTest, RenameReplacesAnExistingTarget) {
  c_.File("new.tmp", "nouveau");
  c_.File("fonc.dat", "ancien");
  EXPECT_EQ(fs_.Rename("NEW.TMP", "FONC.DAT"), 0);
  EXPECT_FALSE(fsys::exists(c_.Path("new.tmp")));
  EXPECT_EQ(c_.Read("fonc.dat"), "nouveau");  // the host spelling is kept
  EXPECT_FALSE(fsys::exists(c_.Path("FONC.DAT")));

  c_.File("b.tmp", "b");
  c_.File("ro.dat", "ro");
  ::chmod(c_.Path("ro.dat").c_str(), 0444);
  c_.Dir("rep");
  struct Case {
    const char* from;
    const char* to;
    uint16_t error;
  };
  // Each refused rename must leave b.tmp in place, because the rows after it use it again.
  // Renaming it to its own name in another case succeeds and must not delete it as the target
  // being replaced. The last row moves it away, so it has to stay last.
  const Case cases[] = {
      {"ABSENT.TMP", "X.DAT", dos_error::kFileNotFound},
      {"B.TMP", "NODIR\\X.DAT", dos_error::kPathNotFound},
      {"B.TMP", "RO.DAT", dos_error::kAccessDenied},
      {"B.TMP", "REP", dos_error::kAccessDenied},
      {"B.TMP", "D:\\B.TMP", dos_error::kNotSameDevice},
      {"B.TMP", "*.TMP", dos_error::kPathNotFound},
      {"B.TMP", "b.tmp", 0},
      {"B.TMP", "REP\\Moved.Tmp", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(fs_.Rename(c.from, c.to), c.error) << c.to;
  // A new target takes the spelling typed for it, while the folder is found under its host name
  // "rep".
  EXPECT_EQ(c_.Read("rep/Moved.Tmp"), "b");
  EXPECT_EQ(c_.Read("ro.dat"), "ro");
}

TEST_F(DosFilesTest, DiskFreeIsTheHostFreeSpace) {
  // Drives are numbered from 0 for A:, so 2 is C:.
  int64_t free_c = fs_.DiskFree(2);
  EXPECT_GT(free_c, 0);
  std::error_code ec;
  int64_t host_free = static_cast<int64_t>(fsys::space(c_.root(), ec).available);
  // Other writers may change the figure a little between the two calls.
  EXPECT_NEAR(static_cast<double>(free_c), static_cast<double>(host_free), 64.0 * 1024 * 1024);
  // A drive without a folder and a number below the range both give -1, which cannot be mistaken
  // for a full disk's 0.
  EXPECT_EQ(fs_.DiskFree(0), -1);
  EXPECT_EQ(fs_.DiskFree(-1), -1);
  EXPECT_EQ(fs_.DiskFree(5), -1);
}

}  // namespace
}  // namespace korvelan

// Directory search: 8.3 names, DOS wildcards, attributes and masks.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dosfs_test_tree.h"
#include "platform/DosFs.h"

namespace korvelan {
namespace {

using dosfs_test::TempTree;
namespace fsys = std::filesystem;

// Checks directory search from its parts up to whole searches. DosSearchName turns a host name
// into an upper-case 8.3 name or refuses it, and DosWildcardMatch compares a pattern with such a
// name. The fixture then maps one host tree as C: and runs FindFirst and FindNext over it, where
// the attribute mask also decides what appears. Its Search helper collects a whole search as a
// list of "NAME:attr" texts, so the tests compare contents and order at once.
TEST(DosSearchName, KeepsOnlyValid83Names) {
  struct Case {
    const char* host;
    const char* dos;  // nullptr: not returned by a search
  };
  // A leading dot counts among the eight characters before the extension: ".abcdefg" fills them
  // exactly, so ".abcdefg.txt" passes with 12 characters in all.
  const Case cases[] = {
      {"essai.dat", "ESSAI.DAT"},
      {"ESSAI", "ESSAI"},
      {"12345678.123", "12345678.123"},
      {"a-b_c$~!.x#", "A-B_C$~!.X#"},
      {"123456789.dat", nullptr},
      {"essai.data", nullptr},
      {"essai.", nullptr},
      {".", nullptr},
      {"..", nullptr},
      {"", nullptr},
      {"a.b.c", nullptr},
      {"mon essai.dat", nullptr},
      {"r\xC3\xA9sultat.dat", nullptr},
      {"tab\there", nullptr},
      {"a+b.dat", nullptr},
      {"a[1].dat", nullptr},
      {"star*.dat", nullptr},
      {"what?.dat", nullptr},
      {"back\\sl", nullptr},
      {"del\x7F", nullptr},
      {".profile", ".PROFILE"},
      {".abc.txt", ".ABC.TXT"},
      {".abcdefg.txt", ".ABCDEFG.TXT"},
      {".abcdefgh.txt", nullptr},  // 13 characters with its dot
      {".a.b.c", nullptr},
      {"..x", nullptr},
  };
  for (const Case& c : cases) {
    std::optional<std::string> name = DosSearchName(c.host);
    if (c.dos == nullptr)
      EXPECT_FALSE(name.has_value()) << c.host << " gave " << name.value_or("");
    else
      EXPECT_EQ(name.value_or("(none)"), c.dos) << c.host;
  }
}

TEST(DosWildcardMatch, FollowsDosSemantics) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  const Case cases[] = {
      {"*.*", "ESSAI.DAT", true},
      {"*.*", "ESSAI", true},
      {"*.*", ".", true},
      {"*.*", "..", true},
      {"*", "ESSAI", true},
      {"*", "ESSAI.DAT", false},
      {"*", "..", true},
      {"*.DAT", "ESSAI.DAT", true},
      {"*.DAT", "ESSAI.DA", false},
      {"*.DAT", "ESSAI.DATA", true},  // a name is cut to 8.3 as in the entry
      {"*.DAT", "ESSAI", false},
      {"*.dat", "ESSAI.DAT", true},
      {"*.DA?", "ESSAI.DA", true},  // '?' also matches the blank that pads
      {"*.D?T", "ESSAI.DAT", true},
      {"ESS?I.*", "ESSAI.DAT", true},
      {"ESS?I.*", "ESSOI", true},
      {"ESS?I.*", "ESSAIS.DAT", false},
      {"ESSAI???.*", "ESSAI.DAT", true},
      {"ESSAI.DAT", "ESSAI.DAT", true},
      {"essai.dat", "ESSAI.DAT", true},
      {"ESSAI.DAT", "ESSAI2.DAT", false},
      {"A*B.DAT", "AXYZ.DAT", true},  // DOS ignores what follows '*'
      {"*A.DAT", "ZZZ.DAT", true},
      {"ESSAI.", "ESSAI", true},
      {"ESSAI.", "ESSAI.DAT", false},
      {"?????", "ESSAI", true},
      {"????", "ESSAI", false},
      {"*.*", ".PROFILE", true},
      {"*.", ".PROFILE", true},
      {"P*.*", ".PROFILE", true},
      {".PROFILE", ".PROFILE", true},
      {"*.DAT", ".", false},
      {"*.DAT", "..", false},
      {".", ".", true},
      {".", "..", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DosWildcardMatch(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
}

class DosSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    c_.File("essai.dat", "12345");
    c_.File("MESURES.DAT");
    c_.File("Notes.txt");
    c_.File("lisezmoi");
    // Its stem is 13 characters long, so it must be missing from every expected list below.
    c_.File("trop_long_nom.dat");
    c_.File("protege.dat");
    ::chmod(c_.Path("protege.dat").c_str(), 0444);
    c_.File(".cache");
    c_.Dir("data");
    c_.Dir(".cachedir");
    c_.File("data/un.dat");
    // A named pipe is neither a regular file nor a directory, and gets the system attribute 0x04.
    ASSERT_EQ(::mkfifo(c_.Path("tube").c_str(), 0644), 0);
    fs_.MapDrive(2, c_.root());
    ASSERT_EQ(fs_.SetCurrentDrive(2), 0);
  }

  // Every entry a search gives, as "NAME:attr".
  std::vector<std::string> Search(std::string_view pattern, uint8_t mask,
                                  uint16_t* first = nullptr) {
    std::vector<std::string> out;
    SearchRec rec;
    uint16_t error = fs_.FindFirst(pattern, mask, rec);
    if (first != nullptr) *first = error;
    // An empty list can mean no match or a failed path; only a caller that passes "first" can tell
    // them apart.
    if (error != 0) return out;
    // FindFirst has already filled rec with the first entry, so it is stored before FindNext
    // overwrites it.
    while (error == 0) {
      char attr[8];
      std::snprintf(attr, sizeof attr, "%02X", rec.attr);
      out.push_back(rec.name + ":" + attr);
      error = fs_.FindNext(rec);
    }
    // The loop stops on any error, but only kNoMoreFiles is the normal end of a search.
    EXPECT_EQ(error, dos_error::kNoMoreFiles);
    return out;
  }

  TempTree c_;
  DosFs fs_;
};

using Names = std::vector<std::string>;

TEST_F(DosSearchTest, AttributesComeFromTheHostEntry) {
  struct Case {
    const char* host;
    uint8_t attr;
  };
  // The values are sums of bits: 0x21 is archive 0x20 plus read-only 0x01, and 0x12 is directory
  // 0x10 plus hidden 0x02.
  const Case cases[] = {
      {"essai.dat", 0x20}, {"protege.dat", 0x21}, {".cache", 0x22},
      {"data", 0x10},      {".cachedir", 0x12},   {"tube", 0x04},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DosFs::AttributeOf(c_.Path(c.host), c.host), c.attr) << c.host;
  // A missing host entry gives 0, which none of the entries above has.
  EXPECT_EQ(DosFs::AttributeOf(c_.Path("absent"), "absent"), 0);
}

TEST_F(DosSearchTest, MasksDecideWhichEntriesAppear) {
  struct Case {
    const char* pattern;
    uint8_t mask;
    Names names;
  };
  // The mask adds special entries to the ordinary files rather than selecting one kind. Archive
  // and read-only entries appear even with mask 0, while directory, hidden and system bits must
  // all be in the mask: .CACHEDIR (0x12) is absent with kDirectory or kHidden alone and appears
  // with kAnyFile. kVolumeId is the exception and gives no files at all.
  const Case cases[] = {
      {"*.DAT", 0x00, {"ESSAI.DAT:20", "MESURES.DAT:20", "PROTEGE.DAT:21"}},
      {"*.DAT", dos_attr::kArchive, {"ESSAI.DAT:20", "MESURES.DAT:20", "PROTEGE.DAT:21"}},
      {"*.*",
       0x00,
       {"ESSAI.DAT:20", "LISEZMOI:20", "MESURES.DAT:20", "NOTES.TXT:20", "PROTEGE.DAT:21"}},
      {"*.*",
       dos_attr::kDirectory,
       {"DATA:10", "ESSAI.DAT:20", "LISEZMOI:20", "MESURES.DAT:20", "NOTES.TXT:20",
        "PROTEGE.DAT:21"}},
      {"*.*",
       dos_attr::kHidden,
       {".CACHE:22", "ESSAI.DAT:20", "LISEZMOI:20", "MESURES.DAT:20", "NOTES.TXT:20",
        "PROTEGE.DAT:21"}},
      {"*.*",
       dos_attr::kAnyFile,
       {".CACHE:22", ".CACHEDIR:12", "DATA:10", "ESSAI.DAT:20", "LISEZMOI:20", "MESURES.DAT:20",
        "NOTES.TXT:20", "PROTEGE.DAT:21", "TUBE:04"}},
      {"*", dos_attr::kDirectory, {"DATA:10", "LISEZMOI:20"}},
      {"ESS?I.*", 0x00, {"ESSAI.DAT:20"}},
      {"C:\\DATA\\*.*", dos_attr::kDirectory, {".:10", "..:10", "UN.DAT:20"}},
      {"data/*.dat", 0x00, {"UN.DAT:20"}},
      {"DATA", dos_attr::kDirectory, {"DATA:10"}},
      {"essai.dat", 0x00, {"ESSAI.DAT:20"}},
      {"*.*", dos_attr::kVolumeId, {}},
  };
  // Comparing whole vectors also fixes the order, which is by DOS name with "." and ".." first.
  for (const Case& c : cases) EXPECT_EQ(Search(c.pattern, c.mask), c.names) << c.pattern;
}

TEST_F(DosSearchTest, SearchGivesSizesAndTheCopyATypedNameOpens) {
  c_.File("ESSAI.DAT", "123");  // beside essai.dat: the exact spelling wins
  c_.File("Notes.TXT", "1234567");
  c_.File("NOTES.txt", "12");
  SearchRec rec;
  ASSERT_EQ(fs_.FindFirst("ESSAI.DAT", 0, rec), 0);
  // The size tells the copies apart: 3 bytes for ESSAI.DAT, 5 for the essai.dat made in SetUp.
  EXPECT_EQ(rec.size, 3);
  EXPECT_TRUE(rec.pending.empty());
  ASSERT_EQ(fs_.FindFirst("NOTES.TXT", 0, rec), 0);
  EXPECT_EQ(rec.size, 2);  // "NOTES.txt" sorts before "Notes.TXT" and "Notes.txt"
  // An open by name must reach the same host file whose size the search has just shown.
  EXPECT_EQ(fs_.HostPath("NOTES.TXT"), c_.Path("NOTES.txt"));
  // Three host files share this DOS name, yet the search lists it once.
  EXPECT_EQ(Search("N*.*", 0), (Names{"NOTES.TXT:20"}));
}

TEST_F(DosSearchTest, FailuresOfASearch) {
  uint16_t error = 0;
  EXPECT_EQ(Search("*.XYZ", dos_attr::kAnyFile, &error), Names{});
  EXPECT_EQ(error, dos_error::kNoMoreFiles);
  Search("NOPE\\*.*", 0, &error);
  EXPECT_EQ(error, dos_error::kPathNotFound);
  Search("DA*\\*.*", 0, &error);
  EXPECT_EQ(error, dos_error::kPathNotFound);
  Search("A:*.*", 0, &error);
  EXPECT_EQ(error, dos_error::kDriveNotReady);
  Search("C:\\", 0, &error);
  // A path that ends at the root has no name to search for, which counts as no match rather than a
  // bad path.
  EXPECT_EQ(error, dos_error::kNoMoreFiles);
  SearchRec rec;
  // This record never went through FindFirst, and FindNext must still answer with a plain end of
  // search.
  EXPECT_EQ(fs_.FindNext(rec), dos_error::kNoMoreFiles);
}

TEST_F(DosSearchTest, RootHasNoDotEntriesAndDotDotLeadsBack) {
  // A "." entry would sort before DATA, so looking at the first name is enough to show the root
  // has none.
  EXPECT_EQ(Search("*.*", dos_attr::kDirectory).front(), "DATA:10");
  ASSERT_EQ(fs_.ChDir("DATA"), 0);
  Names in_data = Search("*.*", dos_attr::kDirectory);
  // The three are ".", ".." and UN.DAT. The check is an ASSERT because the next line indexes the
  // list.
  ASSERT_EQ(in_data.size(), 3u);
  EXPECT_EQ(in_data[1], "..:10");
  ASSERT_EQ(fs_.ChDir(".."), 0);
  EXPECT_EQ(fs_.GetDir(2), "C:\\");
}

}  // namespace
}  // namespace korvelan

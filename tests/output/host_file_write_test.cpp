// The host file replaced whole or not at all: permissions kept, links
// followed to the file they name (the link stays a link), nothing left
// beside the target, and the failures that leave everything as it was.

#include "output/HostFileWrite.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace korvelan {
namespace {

namespace fs = std::filesystem;

class HostFileWriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char templ[] = "/tmp/korvelan-hostwrite-XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir_ = templ;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void Put(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  // The names in the folder, to see that no temporary file is left.
  std::vector<std::string> Names(const fs::path& folder) const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path dir_;
};

TEST_F(HostFileWriteTest, ReplacesTheOldFileAndKeepsItsPermissions) {
  Put(Path("a.txt"), "ancien contenu, plus long que le nouveau");
  ASSERT_EQ(::chmod(Path("a.txt").c_str(), 0640), 0);
  EXPECT_EQ(ReplaceHostFile(Path("a.txt"), "neuf"), 0);
  EXPECT_EQ(Read(Path("a.txt")), "neuf");
  struct stat st {};
  ASSERT_EQ(::stat(Path("a.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Names(dir_), std::vector<std::string>{"a.txt"});
}

TEST_F(HostFileWriteTest, ANewFileTakesTheUmask) {
  const mode_t old_mask = ::umask(022);
  EXPECT_EQ(ReplaceHostFile(Path("b.txt"), std::string(100000, 'x')), 0);
  ::umask(old_mask);
  EXPECT_EQ(Read(Path("b.txt")), std::string(100000, 'x'));
  struct stat st {};
  ASSERT_EQ(::stat(Path("b.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST_F(HostFileWriteTest, LinksAreFollowedAndStayLinks) {
  fs::create_directory(dir_ / "reel");
  Put(Path("reel/cible.txt"), "ancien");
  // A relative chain of two links, from another folder.
  fs::create_symlink("reel/cible.txt", dir_ / "lien1");
  fs::create_symlink("lien1", dir_ / "lien2");
  fs::create_symlink("nouveau.txt", dir_ / "reel" / "pendant");
  const struct {
    const char* write_through;
    const char* lands_in;
  } cases[] = {
      {"lien2", "reel/cible.txt"},
      {"lien1", "reel/cible.txt"},
      {"reel/pendant", "reel/nouveau.txt"},  // a dangling link makes its file
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.write_through);
    const std::string text = std::string("par ") + c.write_through;
    EXPECT_EQ(ReplaceHostFile(Path(c.write_through), text), 0);
    EXPECT_TRUE(fs::is_symlink(Path(c.write_through)));
    EXPECT_EQ(Read(Path(c.lands_in)), text);
  }
  EXPECT_EQ(Names(dir_ / "reel"),
            (std::vector<std::string>{"cible.txt", "nouveau.txt", "pendant"}));
}

TEST_F(HostFileWriteTest, FailuresLeaveEverythingAsItWas) {
  fs::create_directory(dir_ / "dossier");
  fs::create_symlink("boucle2", dir_ / "boucle1");
  fs::create_symlink("boucle1", dir_ / "boucle2");
  Put(Path("garde.txt"), "ancien");
  const struct {
    const char* what;
    std::string path;
    int error;
  } cases[] = {
      {"a folder", Path("dossier"), EISDIR},
      {"a folder that is not there", Path("absent/x.txt"), ENOENT},
      {"a loop of links", Path("boucle1"), ELOOP},
      {"a full device", "/dev/full", ENOSPC},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ReplaceHostFile(c.path, "nouveau"), c.error);
    EXPECT_FALSE(HostWriteReason(c.error).empty());
  }
  EXPECT_EQ(Names(dir_), (std::vector<std::string>{"boucle1", "boucle2", "dossier", "garde.txt"}));
  EXPECT_TRUE(fs::is_empty(dir_ / "dossier"));
  EXPECT_EQ(Read(Path("garde.txt")), "ancien");
}

TEST_F(HostFileWriteTest, ADeviceIsWrittenInPlace) {
  EXPECT_EQ(ReplaceHostFile("/dev/null", "rien"), 0);
  struct stat st {};
  ASSERT_EQ(::stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

}  // namespace
}  // namespace korvelan

#pragma once
// A fresh host directory tree for the DOS file system tests, removed at the
// end of the test, with small helpers to make and read its entries.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/DosFs.h"

namespace korvelan::dosfs_test {

class TempTree {
 public:
  TempTree() {
    char templ[] = "/tmp/korvelan-dosfs-XXXXXX";
    root_ = ::mkdtemp(templ);
  }
  ~TempTree() {
    std::error_code ec;
    std::filesystem::permissions(root_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(root_, ec);
  }
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  const std::string& root() const { return root_; }
  std::string Path(const std::string& relative) const { return root_ + "/" + relative; }
  void Dir(const std::string& relative) const {
    std::filesystem::create_directories(Path(relative));
  }
  void File(const std::string& relative, const std::string& content = "x") const {
    std::ofstream(Path(relative), std::ios::binary) << content;
  }
  std::string Read(const std::string& relative) const {
    std::ifstream in(Path(relative), std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  bool Exists(const std::string& relative) const {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(Path(relative), ec));
  }

 private:
  std::string root_;
};

// Drives C: and D: on two fresh trees, C: current.
class TwoDrivesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs_.MapDrive(2, c_.root());
    fs_.MapDrive(3, d_.root());
    ASSERT_EQ(fs_.SetCurrentDrive(2), 0);
  }
  TempTree c_;
  TempTree d_;
  DosFs fs_;
};

}  // namespace korvelan::dosfs_test

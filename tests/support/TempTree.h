#pragma once
// A fresh host directory tree for one test, removed at its end.

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "support/Bytes.h"

namespace korvelan::test_support {

class TempTree {
 public:
  TempTree() {
    char templ[] = "/tmp/korvelan-test-XXXXXX";
    const char* made = ::mkdtemp(templ);
    root_ = made != nullptr ? made : "";
  }
  // A test may have taken the write permission away: it is given back so
  // that everything below can be removed.
  ~TempTree() {
    std::error_code ec;
    if (root_.empty()) return;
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
    WriteFileBytes(Path(relative), content);
  }
  std::string Read(const std::string& relative) const { return ReadFileBytes(Path(relative)); }
  // True when the entry exists, a dangling link included.
  bool Exists(const std::string& relative) const {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(Path(relative), ec));
  }

 private:
  std::string root_;
};

}  // namespace korvelan::test_support

#pragma once
// One program at a time works in a folder: the last of two to end would
// overwrite the other's state file without a word. The folder that holds
// the state file is locked (flock) while the program runs. The folder
// rather than the file: every save writes a new file and renames it over
// the old one, which would leave a lock on the file behind on the old one.
// The kernel releases the lock when the process ends, however it ends, so
// nothing is left to clean up.

#include <optional>
#include <string>

namespace korvelan {

class DosFs;

class StateFolderLock {
 public:
  enum class Outcome {
    kHeld,             // this program now works in the folder alone
    kHeldByAnother,    // another program holds it
    kCannotBeChecked,  // the folder cannot be opened or locked here
  };

  StateFolderLock() = default;
  StateFolderLock(const StateFolderLock&) = delete;
  StateFolderLock& operator=(const StateFolderLock&) = delete;
  ~StateFolderLock();  // gives the folder back

  // Takes the lock of host folder `folder` without waiting for it.
  Outcome Take(const std::string& folder);
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// The host folder the state file lives in for `fs` as it is now (the
// current directory of its current drive); none when that drive is not
// ready.
std::optional<std::string> StateFolderOf(const DosFs& fs);

}  // namespace korvelan

// DOS paths on the host: parsing, case-insensitive lookup component by
// component, and confinement to the drive roots.

#include <dirent.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "platform/Cp437.h"
#include "platform/DosFsInternal.h"

namespace korvelan {

namespace {

// Turns a DOS path into a host path in three stages: ParseDosPath splits it, WalkDirectories
// follows the directory parts from the root or current directory, and ResolveEntry looks up the
// last part. Each name is matched by LookupHostName, then InsideRoot resolves its links and
// refuses what ends outside the drive. Directories are carried as lists of host names below the
// root, so ".." is handled on the list and is not passed to the host. The drive table is only read
// here; callers store the results.
bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

}  // namespace

uint16_t ParseDosPath(std::string_view path, int current_drive, DosPathParts& parts) {
  parts = DosPathParts{};
  parts.drive = current_drive;
  // Host calls take zero-terminated strings and would silently stop at the NUL, naming another
  // file than the one checked.
  if (path.find('\0') != std::string_view::npos) return dos_error::kPathNotFound;
  if (path.size() >= 2 && path[1] == ':') {
    char letter = path[0];
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    if (letter < 'A' || letter > 'Z') return dos_error::kPathNotFound;
    // 'E' gives 4 and passes; 'F' gives 5, which equals the drive count, and is refused with 15.
    if (letter - 'A' >= DosFs::kDriveCount) return dos_error::kInvalidDrive;
    parts.drive = letter - 'A';
    parts.has_drive = true;
    path.remove_prefix(2);
  }
  if (path.find(':') != std::string_view::npos) return dos_error::kPathNotFound;
  parts.absolute = !path.empty() && IsSeparator(path.front());
  size_t start = 0;
  // Empty pieces are skipped: "\DATA\\X" yields "DATA" and "X". The step past each separator takes
  // start beyond the size after the last piece, which ends the loop.
  while (start <= path.size()) {
    size_t end = start;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    if (end > start) parts.components.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return dos_error::kOk;
}

bool HasWildcard(std::string_view component) {
  return component.find_first_of("*?") != std::string_view::npos;
}

std::string AsciiUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string DosToHostName(std::string_view dos_component) {
  std::string out;
  out.reserve(dos_component.size());
  for (char c : dos_component) {
    uint8_t b = static_cast<uint8_t>(c);
    if (b < 0x80)
      out += c;
    else
      out += Cp437ByteToUtf8(b);
  }
  return out;
}

std::string JoinHost(const std::string& dir, const std::string& name) {
  // A root of "/" already ends in a slash, so "/" and "data" give "/data" and not "//data".
  if (!dir.empty() && dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

std::string JoinHost(const std::string& root, std::span<const std::string> names) {
  std::string out = root;
  for (const std::string& name : names) out = JoinHost(out, name);
  return out;
}

bool StatHost(const std::string& host_path, struct stat& st) {
  return ::stat(host_path.c_str(), &st) == 0;
}

std::string RealHostPath(const std::string& host_path) {
  char resolved[PATH_MAX];
  if (::realpath(host_path.c_str(), resolved) == nullptr) return {};
  return resolved;
}

bool PathWithin(const std::string& path, const std::string& dir) {
  if (path.compare(0, dir.size(), dir) != 0) return false;
  // A common prefix is not enough: "/srv/disk2" begins with "/srv/disk" but is not below it, so
  // the next character must be a slash. "/" is a case apart because its own slash is already part
  // of the prefix.
  return path.size() == dir.size() || dir == "/" || path[dir.size()] == '/';
}

bool IsHostDirectory(const std::string& host_path) {
  struct stat st;
  return StatHost(host_path, st) && S_ISDIR(st.st_mode);
}

bool OwnerWritable(const struct stat& st) {
  return (st.st_mode & S_IWUSR) != 0;
}

std::optional<std::string> LookupHostName(const std::string& dir, const std::string& name) {
  struct stat st;
  // lstat also finds a dangling link, which is then reported as present and left to InsideRoot to
  // refuse.
  if (::lstat(JoinHost(dir, name).c_str(), &st) == 0) return name;
  DIR* listing = ::opendir(dir.c_str());
  if (listing == nullptr) return std::nullopt;
  const std::string wanted = AsciiUpper(name);
  std::optional<std::string> best;
  while (const dirent* entry = ::readdir(listing)) {
    std::string candidate = entry->d_name;
    if (candidate == "." || candidate == "..") continue;
    if (AsciiUpper(candidate) != wanted) continue;
    // readdir gives no fixed order, so the smallest name in byte order is kept: of "Data" and
    // "data", a typed "DATA" opens "Data" on each run.
    if (!best || candidate < *best) best = std::move(candidate);
  }
  ::closedir(listing);
  return best;
}

uint16_t DosPathResolver::CheckDrive(int drive) const {
  if (drive < 0 || drive >= DosFs::kDriveCount) return dos_error::kInvalidDrive;
  if (!fs_.drives_[drive].mapped || !IsHostDirectory(Root(drive))) return dos_error::kDriveNotReady;
  return dos_error::kOk;
}

bool DosPathResolver::InsideRoot(int drive, const std::string& host_path, std::string& real) const {
  // Both sides are resolved, since the root may itself be reached through a link and the plain
  // texts would then not compare. An empty result means a path that does not resolve, which counts
  // as outside.
  real = RealHostPath(host_path);
  const std::string root = RealHostPath(Root(drive));
  return !real.empty() && !root.empty() && PathWithin(real, root);
}

uint16_t DosPathResolver::WalkDirectories(int drive, bool absolute,
                                          std::span<const std::string> components,
                                          std::vector<std::string>& host_dirs) const {
  host_dirs = absolute ? std::vector<std::string>{} : Current(drive);
  // A current directory removed meanwhile (or turned into a link that
  // leaves the drive) is not a place to start from.
  std::string real;
  if (!absolute &&
      (!InsideRoot(drive, JoinHost(Root(drive), host_dirs), real) || !IsHostDirectory(real)))
    return dos_error::kPathNotFound;
  for (const std::string& component : components) {
    if (component == ".") continue;
    if (component == "..") {
      // Going up removes the last name walked, so after a link it returns to the directory holding
      // the link, not to the parent of the link's target. At the root the list is empty and stays
      // so.
      if (!host_dirs.empty()) host_dirs.pop_back();
      continue;
    }
    if (HasWildcard(component)) return dos_error::kPathNotFound;
    const std::string here = JoinHost(Root(drive), host_dirs);
    std::optional<std::string> found = LookupHostName(here, DosToHostName(component));
    // A link is walked through only when it leads to a directory of the drive.
    if (!found || !InsideRoot(drive, JoinHost(here, *found), real) || !IsHostDirectory(real))
      return dos_error::kPathNotFound;
    // The link's own name is kept, not its target, so the list remains a path below the root as
    // DOS shows it.
    host_dirs.push_back(std::move(*found));
  }
  return dos_error::kOk;
}

uint16_t DosPathResolver::ResolveEntry(std::string_view dos_path, bool for_create,
                                       ResolvedEntry& entry) const {
  entry = ResolvedEntry{};
  DosPathParts parts;
  if (uint16_t error = ParseDosPath(dos_path, CurrentDrive(), parts)) return error;
  entry.drive = parts.drive;
  if (uint16_t error = CheckDrive(parts.drive)) return error;
  // An empty path would otherwise count as naming the current directory; "C:" alone is let through
  // and does name it.
  if (parts.components.empty() && !parts.absolute && !parts.has_drive)
    return for_create ? dos_error::kPathNotFound : dos_error::kFileNotFound;

  std::span<const std::string> all(parts.components);
  // With no last name to look up, all components are walked and entry.name stays empty, which
  // callers use to recognise a directory path.
  const bool names_directory = all.empty() || all.back() == "." || all.back() == "..";
  std::span<const std::string> walk = names_directory ? all : all.first(all.size() - 1);
  if (uint16_t error = WalkDirectories(parts.drive, parts.absolute, walk, entry.dirs)) return error;
  const std::string dir = JoinHost(Root(parts.drive), entry.dirs);
  if (names_directory) {
    entry.host = dir;
    entry.real = RealHostPath(dir);
    entry.exists = true;
    return dos_error::kOk;
  }

  const std::string& last = all.back();
  if (HasWildcard(last)) return dos_error::kPathNotFound;
  const std::string host_name = DosToHostName(last);
  // The lookup is done for creation too, so creating "ESSAI.DAT" beside an existing "essai.dat"
  // names that file instead of adding a second one differing by case.
  if (std::optional<std::string> found = LookupHostName(dir, host_name)) {
    entry.name = *found;
    entry.exists = true;
    // A link that leaves the drive, or leads nowhere, is neither opened nor
    // written through (writing would create its target).
    if (!InsideRoot(parts.drive, JoinHost(dir, entry.name), entry.real))
      return dos_error::kAccessDenied;
  } else if (for_create) {
    // The name is new, so entry.exists stays false and entry.real empty; its directory was already
    // confined by the walk.
    entry.name = host_name;
  } else {
    return dos_error::kFileNotFound;
  }
  entry.host = JoinHost(dir, entry.name);
  return dos_error::kOk;
}

}  // namespace korvelan

// The printer port as a byte sink: the default file written safely in the
// start folder, a file or device named by the user, or the standard input
// of a spooler command, opened for each job.

#include "platform/Printer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

extern char** environ;

namespace korvelan {

namespace {

// The default file on a drive of its own, mapped to the start folder for
// each job: the drives' rules keep it there.
constexpr int kStartFolderDrive = 2;
constexpr const char* kDefaultFile = "C:\\KORVELAN.PRN";
constexpr size_t kFlushSize = 4096;

// Writes everything, with SIGPIPE held back: a spooler that ends early must
// fail the job, not end the program.
bool WriteAllNoSigpipe(int fd, const uint8_t* data, size_t size) {
  sigset_t pipe_only;
  sigset_t previous;
  sigset_t pending;
  sigemptyset(&pipe_only);
  sigaddset(&pipe_only, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_only, &previous);
  sigpending(&pending);
  const bool was_pending = sigismember(&pending, SIGPIPE) == 1;
  bool ok = true;
  size_t done = 0;
  while (done < size) {
    ssize_t put = ::write(fd, data + done, size - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      ok = false;
      break;
    }
    done += static_cast<size_t>(put);
  }
  if (!ok && errno == EPIPE && !was_pending) {
    const timespec no_wait{0, 0};
    sigtimedwait(&pipe_only, nullptr, &no_wait);
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return ok;
}

}  // namespace

struct Printer::Sink {
  int fd = -1;  // a user's file or device, or the spooler's pipe
  pid_t spooler = -1;
  DosFs start_folder;
  TextFile default_file;
  bool failed = false;  // for the rest of the job
  std::vector<uint8_t> pending;

  bool IsOpen() const { return fd >= 0 || default_file.IsOpen(); }

  bool Open(const std::string& target) {
    if (target.empty()) return OpenDefaultFile();
    if (target.front() == '|') return StartSpooler(target.substr(1));
    fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    return fd >= 0;
  }

  // The folder is the process directory of the moment: the program never
  // changes it, and a test may.
  bool OpenDefaultFile() {
    start_folder.MapDrive(kStartFolderDrive, ".");
    return default_file.Create(start_folder, kDefaultFile) == dos_error::kOk;
  }

  // The command is run by the shell with the job on its standard input; its
  // own output is thrown away, as it would otherwise land on our screen.
  bool StartSpooler(const std::string& command) {
    if (command.find_first_not_of(' ') == std::string::npos) return false;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::string shell_name = "sh";
    std::string option = "-c";
    std::string text = command;
    char* argv[] = {shell_name.data(), option.data(), text.data(), nullptr};
    // The command starts with the signals as a shell expects them, whatever
    // the front-end has ignored or blocked for itself.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signal_number : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP})
      sigaddset(&defaults, signal_number);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    int started = posix_spawn(&spooler, "/bin/sh", &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[0]);
    if (started != 0) {
      spooler = -1;
      ::close(ends[1]);
      return false;
    }
    fd = ends[1];
    return true;
  }

  void Flush() {
    if (!failed && !pending.empty()) {
      if (default_file.IsOpen()) {
        const std::string_view bytes(reinterpret_cast<const char*>(pending.data()), pending.size());
        failed = default_file.Write(bytes) != dos_error::kOk;
      } else if (fd >= 0) {
        failed = !WriteAllNoSigpipe(fd, pending.data(), pending.size());
      }
    }
    pending.clear();
  }

  // True when the whole job reached its sink. A default file cut short is
  // dropped and the last complete page stays.
  bool Close() {
    Flush();
    bool ok = !failed;
    if (default_file.IsOpen()) {
      if (failed)
        default_file.Discard();
      else
        ok = default_file.Close() == dos_error::kOk;
    }
    if (fd >= 0 && ::close(fd) != 0 && errno != EINTR) ok = false;
    fd = -1;
    if (spooler > 0) {
      int status = 0;
      pid_t waited = -1;
      while ((waited = ::waitpid(spooler, &status, 0)) < 0 && errno == EINTR) {
      }
      if (waited != spooler || !WIFEXITED(status) || WEXITSTATUS(status) != 0) ok = false;
    }
    spooler = -1;
    failed = false;
    return ok;
  }
};

Printer::Printer() : sink_(std::make_unique<Sink>()) {}
Printer::~Printer() {
  EndJob();
}

void Printer::SetTarget(std::string target) {
  EndJob();
  target_ = std::move(target);
}

void Printer::TargetFromEnvironment() {
  const char* value = std::getenv("KORVELAN_PRINTER");
  SetTarget(value != nullptr ? value : "");
}

bool Printer::Send(uint8_t byte) {
  if (recording_) recorded_.push_back(byte);
  if (!sink_enabled_) return true;
  Sink& sink = *sink_;
  if (sink.failed) return false;
  if (!sink.IsOpen() && !sink.Open(target_)) {
    sink.failed = true;
    return false;
  }
  sink.pending.push_back(byte);
  if (sink.pending.size() >= kFlushSize) sink.Flush();
  return !sink.failed;
}

bool Printer::Send(std::string_view bytes) {
  bool ok = true;
  for (char c : bytes) ok = Send(static_cast<uint8_t>(c)) && ok;
  return ok;
}

bool Printer::EndJob() {
  return sink_->Close();
}

void Printer::SetWriteFaults(const DosWriteFaults& faults) {
  sink_->start_folder.SetWriteFaults(faults);
}

}  // namespace korvelan

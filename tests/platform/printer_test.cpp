// The printer port: a file, a device path or a spooler command as the sink,
// one job per EndJob that says whether it went through, the record of every
// byte, and the default file kept to the start folder and written safely.

#include "platform/Printer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/TempTree.h"

namespace korvelan {
namespace {

namespace fsys = std::filesystem;

class PrinterTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return tree_.Path(name); }
  std::string Read(const std::string& name) const { return tree_.Read(name); }

  test_support::TempTree tree_;
};

// Every byte value, and more than one write buffer of them.
std::string AllBytesTwice() {
  std::string out;
  for (int round = 0; round < 40; ++round)
    for (int b = 0; b < 256; ++b) out += static_cast<char>(b);
  return out;
}

TEST_F(PrinterTest, WritesAJobToAFile) {
  Printer printer;
  printer.SetTarget(Path("sortie.prn"));
  EXPECT_EQ(printer.Target(), Path("sortie.prn"));
  const std::string job = AllBytesTwice();
  EXPECT_TRUE(printer.Send(static_cast<uint8_t>(0x1B)));
  EXPECT_TRUE(printer.Send(job));
  printer.EndJob();
  EXPECT_EQ(Read("sortie.prn"), "\x1B" + job);

  // The next job starts a new file.
  EXPECT_TRUE(printer.Send("page 2"));
  printer.EndJob();
  EXPECT_EQ(Read("sortie.prn"), "page 2");
  printer.EndJob();  // nothing sent: the file stays as it is
  EXPECT_EQ(Read("sortie.prn"), "page 2");
}

TEST_F(PrinterTest, PipesAJobIntoACommand) {
  Printer printer;
  printer.SetTarget("|cat > '" + Path("spool.out") + "'");
  const std::string job = AllBytesTwice();
  EXPECT_TRUE(printer.Send(job));
  printer.EndJob();  // waits for the command
  EXPECT_EQ(Read("spool.out"), job);
}

TEST_F(PrinterTest, ACommandThatStopsReadingFailsTheJobNotTheProgram) {
  // The command closes its input, then says so through a FIFO: from then on
  // nobody reads the pipe, and the next write must fail.
  const std::string closed = Path("closed");
  ASSERT_EQ(::mkfifo(closed.c_str(), 0600), 0);
  const int told = ::open(closed.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(told, 0);
  Printer printer;
  printer.SetTarget("|exec 0<&-; echo > '" + closed + "'");
  (void)printer.Send(AllBytesTwice());  // starts the command, which may be quick to close
  pollfd heard{told, POLLIN, 0};
  EXPECT_EQ(::poll(&heard, 1, 20000), 1) << "the command never closed its input";
  EXPECT_FALSE(printer.Send(AllBytesTwice()));
  printer.EndJob();
  ::close(told);  // only now: the command must never wait for a reader
  // The next job works again.
  printer.SetTarget(Path("after.prn"));
  EXPECT_TRUE(printer.Send("ok"));
  printer.EndJob();
  EXPECT_EQ(Read("after.prn"), "ok");
}

TEST_F(PrinterTest, ASinkThatCannotBeOpenedMakesSendFail) {
  const std::string targets[] = {Path("no/such/dir/out.prn"), "|", "|   ", tree_.root()};
  for (const std::string& target : targets) {
    Printer printer;
    printer.SetRecording(true);
    printer.SetTarget(target);
    EXPECT_FALSE(printer.Send("abc")) << target;
    EXPECT_FALSE(printer.Send(static_cast<uint8_t>('d'))) << target;
    printer.EndJob();
    EXPECT_EQ(std::string(printer.Recorded().begin(), printer.Recorded().end()), "abcd");
  }
}

TEST_F(PrinterTest, RecordsEveryByteAndCanKeepThemFromTheSink) {
  Printer printer;
  printer.SetTarget(Path("never.prn"));
  printer.SetRecording(true);
  printer.SetSinkEnabled(false);
  const std::string job = AllBytesTwice();
  EXPECT_TRUE(printer.Send(job));
  printer.EndJob();
  EXPECT_FALSE(fsys::exists(Path("never.prn")));
  EXPECT_EQ(std::string(printer.Recorded().begin(), printer.Recorded().end()), job);
  printer.ClearRecorded();
  EXPECT_TRUE(printer.Recorded().empty());

  // Recording and the sink together.
  printer.SetSinkEnabled(true);
  EXPECT_TRUE(printer.Send("xy"));
  printer.EndJob();
  EXPECT_EQ(Read("never.prn"), "xy");
  EXPECT_EQ(printer.Recorded().size(), 2u);
}

// The program started in `dir`: the process directory while it lives.
class StartedIn {
 public:
  explicit StartedIn(const std::string& dir) : before_(fsys::current_path()) {
    fsys::current_path(dir);
  }
  ~StartedIn() { fsys::current_path(before_); }
  StartedIn(const StartedIn&) = delete;
  StartedIn& operator=(const StartedIn&) = delete;

 private:
  fsys::path before_;
};

// The hidden temporary files of this program in a folder.
std::vector<std::string> TemporaryFiles(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fsys::directory_iterator(dir))
    if (entry.path().filename().string().rfind(".korvelan-", 0) == 0)
      names.push_back(entry.path().filename().string());
  return names;
}

TEST_F(PrinterTest, TheDefaultFileNeverLeavesTheStartFolder) {
  const struct {
    const char* name;
    std::function<void(test_support::TempTree&)> prepare;  // start/ and outside/
    bool printed;
    const char* page_in;  // where the page lands when printed
  } cases[] = {
      {"no page yet", [](test_support::TempTree&) {}, true, "start/KORVELAN.PRN"},
      {"an old page", [](test_support::TempTree& t) { t.File("start/KORVELAN.PRN", "ancien"); },
       true, "start/KORVELAN.PRN"},
      {"a link to a file of the start folder",
       [](test_support::TempTree& t) {
         t.Dir("start/sub");
         t.File("start/sub/page.prn", "ancien");
         fsys::create_symlink("sub/page.prn", t.Path("start/KORVELAN.PRN"));
       },
       true, "start/sub/page.prn"},
      {"a link to a file outside",
       [](test_support::TempTree& t) {
         fsys::create_symlink(t.Path("outside/victime"), t.Path("start/KORVELAN.PRN"));
       },
       false, nullptr},
      {"a relative link leading outside",
       [](test_support::TempTree& t) {
         fsys::create_symlink("../outside/victime", t.Path("start/KORVELAN.PRN"));
       },
       false, nullptr},
      {"a dangling link leading outside",
       [](test_support::TempTree& t) {
         fsys::create_symlink(t.Path("outside/nouveau"), t.Path("start/KORVELAN.PRN"));
       },
       false, nullptr},
      {"a link to a folder outside",
       [](test_support::TempTree& t) {
         fsys::create_symlink(t.Path("outside"), t.Path("start/KORVELAN.PRN"));
       },
       false, nullptr},
      {"a folder", [](test_support::TempTree& t) { t.Dir("start/KORVELAN.PRN"); }, false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::TempTree tree;
    tree.Dir("start");
    tree.Dir("outside");
    tree.File("outside/victime", "a moi");
    c.prepare(tree);
    bool sent = false;
    bool ended = false;
    {
      StartedIn started(tree.Path("start"));
      Printer printer;
      sent = printer.Send("page");
      ended = printer.EndJob();
    }
    EXPECT_EQ(sent, c.printed);
    EXPECT_EQ(ended, c.printed);
    if (c.page_in != nullptr) {
      EXPECT_EQ(tree.Read(c.page_in), "page");
    }
    EXPECT_EQ(tree.Read("outside/victime"), "a moi");
    EXPECT_FALSE(tree.Exists("outside/nouveau"));
    EXPECT_TRUE(TemporaryFiles(tree.Path("start")).empty());
  }
}

TEST_F(PrinterTest, ADefaultPageThatFailsKeepsTheLastOneAndNoTemporaryFile) {
  const struct {
    const char* name;
    DosWriteFaults faults;
  } faults[] = {
      {"disk full", {.bytes_left = 0}},         {"disk full after a few bytes", {.bytes_left = 3}},
      {"flush fails", {.sync_fails = true}},    {"close fails", {.close_fails = true}},
      {"rename fails", {.rename_fails = true}},
  };
  tree_.File("KORVELAN.PRN", "ancien");
  StartedIn started(tree_.root());
  for (const auto& f : faults) {
    SCOPED_TRACE(f.name);
    Printer printer;
    printer.SetWriteFaults(f.faults);
    // More than one write buffer, so that a full disk shows before the end.
    (void)printer.Send(AllBytesTwice());
    EXPECT_FALSE(printer.EndJob());
    EXPECT_EQ(Read("KORVELAN.PRN"), "ancien");
    EXPECT_TRUE(TemporaryFiles(tree_.root()).empty());
    // The next job, on a disk that works again, replaces the page.
    printer.SetWriteFaults({});
    EXPECT_TRUE(printer.Send("nouveau"));
    EXPECT_TRUE(printer.EndJob());
    EXPECT_EQ(Read("KORVELAN.PRN"), "nouveau");
    tree_.File("KORVELAN.PRN", "ancien");
  }
}

TEST_F(PrinterTest, APrinterNamedByTheUserIsOpenedAsGiven) {
  // Even through a link that leads elsewhere: the user chose it.
  test_support::TempTree elsewhere;
  elsewhere.File("lp", "");
  fsys::create_symlink(elsewhere.Path("lp"), Path("imprimante"));
  Printer printer;
  printer.SetTarget(Path("imprimante"));
  EXPECT_TRUE(printer.Send("page"));
  EXPECT_TRUE(printer.EndJob());
  EXPECT_EQ(elsewhere.Read("lp"), "page");
  EXPECT_TRUE(fsys::is_symlink(Path("imprimante")));
}

TEST_F(PrinterTest, ASpoolerThatEndsWithAnErrorFailsTheJob) {
  const struct {
    const char* command;
    bool ok;
  } cases[] = {
      {"|cat > /dev/null", true},
      {"|cat > /dev/null; exit 3", false},
      {"|cat > /dev/null; kill -9 $$", false},
  };
  for (const auto& c : cases) {
    Printer printer;
    printer.SetTarget(c.command);
    EXPECT_TRUE(printer.Send("page")) << c.command;
    EXPECT_EQ(printer.EndJob(), c.ok) << c.command;
  }
}

TEST_F(PrinterTest, DefaultsToKorvelanPrnInTheProcessDirectory) {
  const fsys::path here = fsys::current_path();
  fsys::current_path(tree_.root());
  ::setenv("KORVELAN_PRINTER", "", 1);
  {
    Printer printer;
    printer.TargetFromEnvironment();
    EXPECT_EQ(printer.Target(), "");
    EXPECT_TRUE(printer.Send("defaut"));
  }  // the job ends with the printer
  ::setenv("KORVELAN_PRINTER", Path("env.prn").c_str(), 1);
  {
    Printer printer;
    printer.TargetFromEnvironment();
    EXPECT_TRUE(printer.Send("env"));
    printer.EndJob();
  }
  ::unsetenv("KORVELAN_PRINTER");
  fsys::current_path(here);
  EXPECT_EQ(Read("KORVELAN.PRN"), "defaut");
  EXPECT_EQ(Read("env.prn"), "env");
}

}  // namespace
}  // namespace korvelan

// The printer port: a file, a device path or a spooler command as the sink,
// one job per EndJob, and the record of every byte.

#include "platform/Printer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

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

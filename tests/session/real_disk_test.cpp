// Saving on real disks that refuse: a small file system filled up to the
// last byte, then the same mounted read-only. Every writer (points,
// coefficients, function, application, the bitmap, the state files at the
// end of a run) keeps the old file and shows its message. Needs the right to
// mount (CI runs as root); without it the test says so and is skipped.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "editors/ApplicationFile.h"
#include "editors/CoefficientFile.h"
#include "editors/FunctionFile.h"
#include "editors/PointFile.h"
#include "formula/Compiler.h"
#include "frontend/headless/Headless.h"
#include "output/BitmapExport.h"
#include "output/RasterHeap.h"
#include "platform/Machine.h"
#include "plot/PlotScale.h"
#include "shell/StartUp.h"
#include "state/AppState.h"
#include "support/Bytes.h"

namespace korvelan {
namespace {

constexpr char kWriteError[] = "Erreur d'ecriture : disque plein ou protege|taper une touche";
constexpr char kNotCreated[] = "nom de fichier incorrect|taper une touche";

// Each save with what it says on a full disk and on a read-only one.
struct Save {
  const char* name;
  std::function<void()> run;
  const char* file;
  const char* when_full;
  const char* when_read_only;
};

const Save kSaves[] = {
    {"points", [] { SavePointFileNamed("X"); }, "X.DAT", kWriteError, kNotCreated},
    {"coefficients", [] { SaveCoefficientFileNamed("X"); }, "X.COE", kWriteError, kNotCreated},
    {"function", [] { SaveFunctionFileNamed("X"); }, "X.FON", kWriteError, kNotCreated},
    {"application", [] { SaveApplicationFileNamed("X"); }, "X.GEN", kWriteError, kNotCreated},
    {"bitmap", [] { ExportBitmap('H', false); }, "KORVELAN.BMP",
     "Espace disque insuffisant|taper une touche",
     "Disque non present ou protege|taper une touche"},
};

constexpr char kStateMessage[] =
    "Erreur d'ecriture : etat du travail non sauvegarde (disque plein ou protege)|Taper une touche";

class RealDiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAppState();
    mount_point_ = pc.dir() + "/disque";
    ASSERT_EQ(::mkdir(mount_point_.c_str(), 0755), 0);
    if (::mount("tmpfs", mount_point_.c_str(), "tmpfs", 0, "size=512k") != 0)
      GTEST_SKIP() << "SKIP: no file system can be mounted here (" << std::strerror(errno)
                   << "); the disk-full and read-only checks do not run";
    mounted_ = true;
    pc.machine().fs().MapDrive(2, mount_point_);
    AppState& app = App();
    app.DefaultDrive = 'C';
    app.PointCount = 3;
    for (int i = 1; i <= 3; ++i) {
      app.PointX[i] = i;
      app.PointY[i] = 2.0 * i + 1;
    }
    app.FormulaText = "A*X+B";
    int16_t error = 0;
    CompileFunction(app.FormulaText, app.CoefficientCount, error);
    app.Coefficients[1] = 2;
    app.Coefficients[2] = 1;
    app.FunctionMissing = app.CoefficientsMissing = app.PointsMissing = 0;
    ComputeAutoScale();
    for (const Save& s : kSaves) Write(s.file, std::string("ancien ") + s.name);
    Write("FONC-DE.F", std::string(1404, 'f'));
    Write("EQUADIF.DEF", std::string(770, 'e'));
    Write("confprin.def", "\r\n\r\n\r\n\r\n");
  }
  void TearDown() override {
    if (mounted_) ::umount2(mount_point_.c_str(), MNT_DETACH);
    TheRasterHeap().SetSize(RasterHeap::kDefaultSize);
    ResetAppState();
  }

  std::string Path(const std::string& name) { return mount_point_ + "/" + name; }
  void Write(const std::string& name, const std::string& bytes) {
    test_support::WriteFileBytes(Path(name), bytes);
  }
  std::string Read(const std::string& name) { return test_support::ReadFileBytes(Path(name)); }
  // Fills the disk to its last byte with one file.
  void FillUp() {
    const int fd = ::open(Path("plein").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const std::string block(4096, 'z');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    char byte = 'z';
    while (::write(fd, &byte, 1) == 1) {
    }
    ::close(fd);
  }
  // The lines the save leaves on a cleared screen, a key answering them.
  std::string RunAndShow(const Save& s) {
    crt().ClrScr();
    pc.fe().Key("Enter");
    EXPECT_TRUE(RunScript(s.run)) << s.name;
    return ScreenLine(textScreen(), 1) + "|" + ScreenLine(textScreen(), 2);
  }
  // Every file as it was before the test.
  void ExpectOldFiles() {
    for (const Save& s : kSaves) EXPECT_EQ(Read(s.file), std::string("ancien ") + s.name);
    EXPECT_EQ(Read("FONC-DE.F"), std::string(1404, 'f'));
    EXPECT_EQ(Read("EQUADIF.DEF"), std::string(770, 'e'));
    for (const auto& entry : std::filesystem::directory_iterator(mount_point_))
      EXPECT_NE(entry.path().filename().string().rfind(".korvelan-", 0), 0u) << entry.path();
  }
  // The end of a run (Alt+F4 at the menu): what the screen says before the
  // key, and the exit code.
  std::string EndTheRun(int& code) {
    pc.fe().Key("Alt+F4");
    EXPECT_FALSE(RunScript([&] { code = StartUp({}); })) << "the run waits at the message";
    const std::string shown = ScreenLine(textScreen(), 1) + "|" + ScreenLine(textScreen(), 2);
    pc.fe().Key("Alt+F4").Key("Enter");
    EXPECT_TRUE(RunScript([&] { code = StartUp({}); }));
    return shown;
  }

  // Every save and the end of a run are refused with their messages, and
  // every old file stays.
  void ExpectEverySaveRefused(const char* Save::*message) {
    for (const Save& s : kSaves) EXPECT_EQ(RunAndShow(s), s.*message) << s.name;
    int code = -1;
    EXPECT_EQ(EndTheRun(code), kStateMessage);
    EXPECT_EQ(code, 1);
    ExpectOldFiles();
  }

  HeadlessPc pc;
  std::string mount_point_;
  bool mounted_ = false;
};

TEST_F(RealDiskTest, AFullDiskKeepsEveryOldFile) {
  FillUp();
  ExpectEverySaveRefused(&Save::when_full);
  // Room again: the saves go through.
  ASSERT_EQ(::unlink(Path("plein").c_str()), 0);
  EXPECT_TRUE(RunScript(kSaves[0].run));
  EXPECT_NE(Read("X.DAT"), "ancien points");
}

TEST_F(RealDiskTest, AReadOnlyDiskKeepsEveryOldFile) {
  ASSERT_EQ(::mount("tmpfs", mount_point_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=512k"),
            0);
  ExpectEverySaveRefused(&Save::when_read_only);
}

}  // namespace
}  // namespace korvelan

// Saves that fail on the way, through every writer of the program: the
// point, coefficient, function and application files and the state files at
// the end of a run. The disk is made to fail (full, flush, close, rename);
// each save keeps the old file whole, leaves no new empty file and no
// temporary file, and tells the user on the screen.

#include <gtest/gtest.h>
#include <sys/stat.h>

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
#include "platform/Machine.h"
#include "shell/StartUp.h"
#include "state/AppState.h"
#include "support/Bytes.h"

namespace korvelan {
namespace {

struct DataWriter {
  const char* name;
  std::function<void(std::string_view)> save;  // the save once the name is known
  const char* file;                            // the name it writes for "X"
};

const DataWriter kDataWriters[] = {
    {"points", SavePointFileNamed, "X.DAT"},
    {"coefficients", SaveCoefficientFileNamed, "X.COE"},
    {"function", SaveFunctionFileNamed, "X.FON"},
    {"application", SaveApplicationFileNamed, "X.GEN"},
};

struct DiskFault {
  const char* name;
  DosWriteFaults faults;
};

const DiskFault kDiskFaults[] = {
    {"disk full", {.bytes_left = 0}},         {"disk full after a few bytes", {.bytes_left = 20}},
    {"flush fails", {.sync_fails = true}},    {"close fails", {.close_fails = true}},
    {"rename fails", {.rename_fails = true}},
};

class SaveFailureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAppState();
    AppState& app = App();
    app.DefaultDrive = 'C';
    app.PointCount = 2;
    app.PointX[1] = 1;
    app.PointY[1] = 2;
    app.PointX[2] = 3;
    app.PointY[2] = 5;
    app.FormulaText = "A*X+B";
    int16_t error = 0;
    CompileFunction(app.FormulaText, app.CoefficientCount, error);
    ASSERT_EQ(error, 0);
    app.FunctionMissing = app.CoefficientsMissing = app.PointsMissing = 0;
  }
  void TearDown() override { ResetAppState(); }

  std::string Read(const std::string& name) {
    return test_support::ReadFileBytes(pc.HostFile(name));
  }
  void Write(const std::string& name, const std::string& bytes) {
    test_support::WriteFileBytes(pc.HostFile(name), bytes);
  }
  bool Exists(const std::string& name) { return std::filesystem::exists(pc.HostFile(name)); }
  bool NoTemporaryFile() {
    for (const auto& entry : std::filesystem::directory_iterator(pc.dir()))
      if (entry.path().filename().string().rfind(".korvelan-", 0) == 0) return false;
    return true;
  }
  // Saves under `answer` on a cleared screen; a key answers the message.
  std::string SaveAndShow(const DataWriter& w, const std::string& answer) {
    crt().ClrScr();
    pc.fe().Key("Enter");
    EXPECT_TRUE(RunScript([&] { w.save(answer); })) << w.name;
    return ScreenLine(textScreen(), 1) + "|" + ScreenLine(textScreen(), 2);
  }

  HeadlessPc pc;
};

TEST_F(SaveFailureTest, EveryDataFileKeepsTheOldOneAndSaysSoWhenTheDiskFails) {
  for (const DataWriter& w : kDataWriters) {
    for (const DiskFault& f : kDiskFaults) {
      SCOPED_TRACE(std::string(w.name) + ", " + f.name);
      Write(w.file, "ancien");
      pc.machine().fs().SetWriteFaults(f.faults);
      EXPECT_EQ(SaveAndShow(w, "X"),
                "Erreur d'ecriture : disque plein ou protege|taper une touche");
      EXPECT_EQ(Read(w.file), "ancien");
      // A new file is not left behind empty, nor is the temporary one.
      pc.machine().fs().SetWriteFaults(f.faults);
      SaveAndShow(w, "NOUVEAU");
      EXPECT_FALSE(Exists(std::string("NOUVEAU") + (w.file + 1)));
      EXPECT_TRUE(NoTemporaryFile());
    }
  }
}

TEST_F(SaveFailureTest, ReadOnlyTargetsAreRefusedAndPermissionsKept) {
  for (const DataWriter& w : kDataWriters) {
    SCOPED_TRACE(w.name);
    Write(w.file, "ancien");
    ASSERT_EQ(::chmod(pc.HostFile(w.file).c_str(), 0444), 0);
    EXPECT_EQ(SaveAndShow(w, "X"), "nom de fichier incorrect|taper une touche");
    EXPECT_EQ(Read(w.file), "ancien");

    ASSERT_EQ(::chmod(pc.HostFile(w.file).c_str(), 0640), 0);
    crt().ClrScr();
    EXPECT_TRUE(RunScript([&] { w.save("X"); }));
    EXPECT_EQ(ScreenLine(textScreen(), 1), "") << "a save that works says nothing";
    EXPECT_NE(Read(w.file), "ancien");
    struct stat st {};
    ASSERT_EQ(::stat(pc.HostFile(w.file).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
  }
}

class EndOfRunSaveTest : public SaveFailureTest {
 protected:
  // The whole run: start-up, Alt+F4 at the menu, then `keys`.
  bool Run(const std::vector<std::string>& keys, int& code) {
    // The printer set-up is there, so start-up writes nothing.
    Write("confprin.def", "\r\n\r\n\r\n\r\n");
    pc.fe().Key("Alt+F4");
    for (const std::string& key : keys) pc.fe().Key(key);
    return RunScript([&] { code = StartUp({}); });
  }
};

TEST_F(EndOfRunSaveTest, AStateThatCannotBeSavedIsShownAndEndsWithAnErrorCode) {
  for (const DiskFault& f : kDiskFaults) {
    SCOPED_TRACE(f.name);
    Write("FONC-DE.F", std::string(1404, 'f'));
    Write("EQUADIF.DEF", std::string(770, 'e'));
    // Start-up reads the old files; the disk fails when the run ends.
    pc.machine().fs().SetWriteFaults(f.faults);
    int code = -1;
    // Without a key the run waits at the message.
    EXPECT_FALSE(Run({}, code));
    EXPECT_EQ(ScreenLine(textScreen(), 1),
              "Erreur d'ecriture : etat du travail non sauvegarde (disque plein ou protege)");
    EXPECT_EQ(ScreenLine(textScreen(), 2), "Taper une touche");
    pc.machine().fs().SetWriteFaults(f.faults);
    ASSERT_TRUE(Run({"Enter"}, code));
    EXPECT_EQ(code, 1);
    EXPECT_EQ(Read("FONC-DE.F"), std::string(1404, 'f'));
    EXPECT_EQ(Read("EQUADIF.DEF"), std::string(770, 'e'));
    EXPECT_TRUE(NoTemporaryFile());
  }
  // When only the equation file fails, the run still ends with the error.
  pc.machine().fs().SetWriteFaults({.bytes_left = 1404});
  int code = -1;
  ASSERT_TRUE(Run({"Enter"}, code));
  EXPECT_EQ(code, 1);
  EXPECT_EQ(Read("FONC-DE.F").size(), 1404u);
  EXPECT_NE(Read("FONC-DE.F"), std::string(1404, 'f'));
  EXPECT_EQ(Read("EQUADIF.DEF"), std::string(770, 'e'));
  // And with a disk that works, code 0 and no message.
  pc.machine().fs().SetWriteFaults({});
  ASSERT_TRUE(Run({}, code));
  EXPECT_EQ(code, 0);
}

}  // namespace
}  // namespace korvelan

// Start-up and shutdown on a headless PC: the "/s" switch, the state and
// equation files read and written back byte for byte, unreadable files, and
// the printer set-up file.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "frontend/headless/Headless.h"
#include "platform/Real6.h"
#include "shell/ProgramState.h"
#include "shell/StartUp.h"
#include "state/AppState.h"
#include "state/StateFiles.h"
#include "state/StateRecord.h"
#include "support/Bytes.h"

namespace korvelan {
namespace {

using Bytes = std::string;

using test_support::ReadFileBytes;
using test_support::WriteFileBytes;

// A state record as an earlier run left it: three points, F = A*X+B,
// ReservedFlag 0, drive B:, and something in every reserved byte.
Bytes SampleStateFile(int16_t points = 3, int16_t coefficients = 2,
                      const std::string& formula = "A*X+B") {
  std::array<uint8_t, kStateRecordSize> r{};
  // Fills the record with a varying pattern, 0x5A, 0x5D and so on, before the known fields are
  // written over it. The bytes no field covers keep the pattern, so a save that zeroes or shifts
  // them is noticed.
  for (size_t i = 0; i < r.size(); ++i) r[i] = static_cast<uint8_t>(0x5A ^ (i * 7));
  PutInt16(r, state_offset::kFunctionMissing, 0);
  PutInt16(r, state_offset::kCoefficientsMissing, 0);
  PutInt16(r, state_offset::kPointsMissing, 0);
  PutInt16(r, state_offset::kFitState, 0);
  PutInt16(r, state_offset::kReservedFlag, 0);
  // Written unchecked, since the tests for unreadable files pass counts such as 7, 101 and -2.
  PutInt16(r, state_offset::kCoefficientCount, coefficients);
  PutInt16(r, state_offset::kPointCount, points);
  // All 100 slots are filled whatever `points` says. Slot 3 holds X = 1.5 and Y = 7, and each real
  // takes 6 bytes. Halves are exact in binary, so tests can compare with EXPECT_EQ.
  for (int i = 1; i <= 100; ++i) {
    PutReal6(r, state_offset::kPointX + 6 * (i - 1), i * 0.5);
    PutReal6(r, state_offset::kPointY + 6 * (i - 1), 2.0 * i + 1);
  }
  // Coefficient 2 is 2.5 and is the only one marked fixed, so an index off by one shows up.
  for (int k = 1; k <= 6; ++k) {
    PutReal6(r, state_offset::kCoefficients + 6 * (k - 1), k * 1.25);
    PutInt16(r, state_offset::kCoefficientFixed + 2 * (k - 1), static_cast<int16_t>(k == 2));
  }
  PutStringField(r, state_offset::kFormulaText, formula, kStoredFormulaLength);
  r[state_offset::kDefaultDrive] = 'B';
  PutReal6(r, state_offset::kFitDistance, 0.125);
  return Bytes(r.begin(), r.end());
}

Bytes EquationFile(const std::string& t1, const std::string& t2, const std::string& tn,
                   int16_t order) {
  // Built with the program's own MakeEquationRecord, so comparing against it checks the round trip
  // and not the layout of the record.
  AppState state;
  state.OdeText1 = t1;
  state.OdeText2 = t2;
  state.OdeTextN = tn;
  state.OdeOrder = order;
  const auto record = MakeEquationRecord(state);
  return Bytes(record.begin(), record.end());
}

class StartUpTest : public ::testing::Test {
 protected:
  // The member pc already exists when SetUp runs, so the reset happens with the headless PC in
  // place.
  void SetUp() override { ResetProgramState(); }
  // Starts the program with `args` and leaves it at once with Alt+F4.
  int StartAndQuit(const std::vector<std::string>& args = {}) {
    // Queued first, because the script has no one to press a key later; a run that still waits
    // when its input is used up does not count as returned.
    pc.fe().Key("Alt+F4");
    // Stays -1 if StartUp never returns, so it cannot be taken for exit code 0.
    int code = -1;
    EXPECT_TRUE(RunScript([&] { code = StartUp(args); }));
    return code;
  }
  std::string File(const char* name) { return pc.HostFile(name); }
  HeadlessPc pc;
};

// The match covers the whole first argument and ignores case. "/s2" and "/silent" fail although
// they begin with the switch, and "/s" in second place is not looked at.
TEST(BeepSwitchTest, OnlyAFirstParameterOfExactlySlashSTurnsTheTonesOn) {
  struct Case {
    std::vector<std::string> args;
    bool beep;
  };
  const Case cases[] = {
      {{"/s"}, true},  {{"/S"}, true},       {{"/s", "x"}, true},  {{}, false},   {{"/s2"}, false},
      {{"-s"}, false}, {{"/silent"}, false}, {{"x", "/s"}, false}, {{""}, false}, {{"s"}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BeepSwitchGiven(c.args), c.beep) << (c.args.empty() ? "-" : c.args[0]);
  }
}

TEST_F(StartUpTest, AFirstRunCreatesCompleteFilesAndEndsWithCodeZero) {
  crt().SetTextAttr(0x1E);
  EXPECT_EQ(StartAndQuit({"/S"}), 0);
  EXPECT_TRUE(App().BeepAfterCalc);
  EXPECT_GE(pc.fe().NowMs(), 2000u);  // the title stays up during the pause
  EXPECT_EQ(crt().TextAttr(), 0x1E);  // given back at the end
  EXPECT_EQ(textScreen().CursorStart(), 6);
  EXPECT_EQ(textScreen().CursorEnd(), 7);

  const Bytes state = ReadFileBytes(File("FONC-DE.F"));
  ASSERT_EQ(state.size(), 1404u);
  EXPECT_EQ(state[0], 1);  // FunctionMissing
  EXPECT_EQ(state[8], 1);  // ReservedFlag
  EXPECT_EQ(state[state_offset::kDefaultDrive], 'C');
  EXPECT_EQ(Bytes(state.begin() + 14, state.begin() + 18), Bytes(4, '\0'));
  EXPECT_EQ(ReadFileBytes(File("EQUADIF.DEF")), Bytes(770, '\0'));
  EXPECT_EQ(ReadFileBytes(File("confprin.def")),
            "\x1b@\x1b"
            "A\x07\x1bl\x04\r\n\x1bZ@\x06\r\n\x1b@\x1b"
            "A\x06\x1bl\x06\r\nY \x03\r\n");
  // No temporary file is left beside them.
  for (const auto& entry : std::filesystem::directory_iterator(pc.HostFile("")))
    EXPECT_NE(entry.path().filename().string().rfind(".korvelan-", 0), 0u) << entry.path();
}

TEST_F(StartUpTest, WithoutTheSwitchTheTonesStayOff) {
  // Set to true first, so the test shows that StartUp clears the flag and does not merely leave it
  // alone.
  App().BeepAfterCalc = true;
  EXPECT_EQ(StartAndQuit({"x", "/s"}), 0);
  EXPECT_FALSE(App().BeepAfterCalc);
}

TEST_F(StartUpTest, TheStateFileIsRestoredAndWrittenBackWithItsReservedBytes) {
  const Bytes before = SampleStateFile();
  WriteFileBytes(File("FONC-DE.F"), before);
  WriteFileBytes(File("EQUADIF.DEF"), EquationFile("X+Y", "-Y", "-A", 3));
  EXPECT_EQ(StartAndQuit(), 0);

  const AppState& s = App();
  EXPECT_EQ(s.FunctionMissing, 0);
  EXPECT_EQ(s.PointsMissing, 0);
  EXPECT_EQ(s.FitState, 0);
  EXPECT_EQ(s.ReservedFlag, 1);
  EXPECT_EQ(s.PointCount, 3);
  EXPECT_EQ(s.PointX[3], 1.5);
  EXPECT_EQ(s.PointY[3], 7);
  EXPECT_EQ(s.CoefficientCount, 2);  // from the compiled formula
  EXPECT_EQ(s.Coefficients[2], 2.5);
  EXPECT_EQ(s.CoefficientFixed[2], 1);
  EXPECT_EQ(s.FormulaText, "A*X+B");
  EXPECT_EQ(s.DefaultDrive, 'B');
  EXPECT_EQ(s.FitDistance, 0.125);
  EXPECT_EQ(s.OdeText1, "X+Y");
  EXPECT_EQ(s.OdeText2, "-Y");
  EXPECT_EQ(s.OdeTextN, "-A");
  EXPECT_EQ(s.OdeOrder, 3);

  // Nothing changed during the run: the file comes back identical except
  // for ReservedFlag, which is now 1.
  Bytes expected = before;
  expected[8] = 1;
  expected[9] = 0;
  EXPECT_EQ(ReadFileBytes(File("FONC-DE.F")), expected);
  EXPECT_EQ(ReadFileBytes(File("EQUADIF.DEF")), EquationFile("X+Y", "-Y", "-A", 3));

  // A save with one point less leaves the third point's bytes as they were.
  App().PointCount = 2;
  App().PointX[3] = 99;
  SaveState();
  const Bytes after = ReadFileBytes(File("FONC-DE.F"));
  ASSERT_EQ(after.size(), 1404u);
  EXPECT_EQ(after.substr(state_offset::kPointX + 12, 6),
            before.substr(state_offset::kPointX + 12, 6));
  EXPECT_EQ(after[state_offset::kPointCount], 2);
}

TEST_F(StartUpTest, UnreadableStateFilesGiveTheEmptyState) {
  struct Case {
    const char* what;
    Bytes file;
  };
  const Case cases[] = {
      {"short", SampleStateFile().substr(0, 1000)},
      {"101 points", SampleStateFile(101)},
      {"7 coefficients", SampleStateFile(3, 7)},
      {"negative count", SampleStateFile(-2)},
  };
  for (const Case& c : cases) {
    HeadlessPc run;
    ResetAppState();
    WriteFileBytes(run.HostFile("FONC-DE.F"), c.file);
    run.fe().Key("Alt+F4");
    EXPECT_TRUE(RunScript([] { StartUp({}); })) << c.what;
    EXPECT_EQ(App().FunctionMissing, 1) << c.what;
    EXPECT_EQ(App().PointsMissing, 1) << c.what;
    EXPECT_EQ(App().PointCount, 0) << c.what;
    EXPECT_EQ(App().CoefficientCount, 0) << c.what;
    EXPECT_EQ(App().DefaultDrive, 'C') << c.what;
    EXPECT_TRUE(App().FormulaText.empty()) << c.what;
    // The next save writes a complete file with zero reserved bytes.
    const Bytes saved = ReadFileBytes(run.HostFile("FONC-DE.F"));
    ASSERT_EQ(saved.size(), 1404u) << c.what;
    EXPECT_EQ(saved.substr(1369, 27), Bytes(27, '\0')) << c.what;
  }
}

TEST_F(StartUpTest, AFormulaThatDoesNotCompileIsAcceptedSilently) {
  WriteFileBytes(File("FONC-DE.F"), SampleStateFile(3, 2, "a*x+c"));
  EXPECT_EQ(StartAndQuit(), 0);
  EXPECT_EQ(App().FunctionMissing, 0);  // the flags say what the file says
  EXPECT_EQ(App().FormulaText, "A*X+C");
  EXPECT_EQ(App().CoefficientCount, 2);  // as the compiler leaves it
}

TEST_F(StartUpTest, AShortEquationFileGivesEmptyEquations) {
  WriteFileBytes(File("EQUADIF.DEF"), EquationFile("X", "Y", "A", 4).substr(0, 500));
  EXPECT_EQ(StartAndQuit(), 0);
  EXPECT_TRUE(App().OdeText1.empty());
  EXPECT_TRUE(App().OdeTextN.empty());
  EXPECT_EQ(App().OdeOrder, 0);
  EXPECT_EQ(ReadFileBytes(File("EQUADIF.DEF")).size(), 770u);
}

TEST_F(StartUpTest, AnExistingPrinterSetUpIsReadAndKept) {
  const Bytes custom = "\x1b@\r\n" + std::string(90, 'p') + "\r\nL3\r\n";
  WriteFileBytes(File("confprin.def"), custom);
  EXPECT_EQ(StartAndQuit(), 0);
  EXPECT_EQ(App().PrinterSetup[0], "\x1b@");
  EXPECT_EQ(App().PrinterSetup[1], std::string(80, 'p'));
  EXPECT_EQ(App().PrinterSetup[2], "L3");
  EXPECT_EQ(App().PrinterSetup[3], "");
  EXPECT_EQ(ReadFileBytes(File("confprin.def")), custom);
}

TEST_F(StartUpTest, AFailedSaveLeavesTheOldStateFileWhole) {
  const Bytes before = SampleStateFile();
  WriteFileBytes(File("FONC-DE.F"), before);
  // The disk fills up in the middle of the record.
  dosFs().SetWriteFaults({.bytes_left = 700});
  App().PointCount = 1;
  App().FormulaText = "X";
  EXPECT_NE(SaveState(), 0);
  EXPECT_EQ(ReadFileBytes(File("FONC-DE.F")), before);
}

}  // namespace
}  // namespace korvelan

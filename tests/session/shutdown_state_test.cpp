// An outside request to end the program (SIGTERM, SIGHUP, SIGINT, a closed
// terminal) in the middle of a command: the whole program runs from start-up
// on a headless PC, the request comes at a question of the command, and the
// state file written on the way out is one the program could have been in
// between two commands. Each run ends the process, so it runs as a death
// test in a child; the files it left are read afterwards.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "frontend/headless/Headless.h"
#include "platform/Real6.h"
#include "shell/StartUp.h"
#include "state/AppState.h"
#include "state/StateRecord.h"
#include "support/Bytes.h"

namespace korvelan {
namespace {

// Gauss-Newton on a cube root overshoots by a factor -2 at every pass, so
// the least-squares fit ends doubtful after its 20 passes.
constexpr const char* kCubeRoot = "1+SIGN(A-1)*EXP(LN(ABS(A-1))/3)+0*X";

// A state as an earlier run left it: F, one coefficient, three points, an
// accepted fit of distance 0.125.
AppState EarlierRun() {
  AppState s;
  s.FormulaText = kCubeRoot;
  s.FunctionMissing = s.CoefficientsMissing = s.PointsMissing = 0;
  s.FitState = 0;
  s.CoefficientCount = 1;
  s.Coefficients[1] = RoundToReal6(1.001);
  s.PointCount = 3;
  for (int i = 1; i <= 3; ++i) {
    s.PointX[i] = i;
    s.PointY[i] = 1;
  }
  s.FitDistance = 0.125;
  s.DefaultDrive = 'C';
  return s;
}

void WriteStateFile(const HeadlessPc& pc, AppState state) {
  RefreshStateRecord(state);
  std::ofstream(pc.HostFile("FONC-DE.F"), std::ios::binary)
      .write(reinterpret_cast<const char*>(state.StateRecord.data()), kStateRecordSize);
}

// The state file the run left, taken as the next start-up would take it.
AppState SavedState(const HeadlessPc& pc) {
  const std::vector<uint8_t> bytes =
      test_support::ByteVector(test_support::ReadFileBytes(pc.HostFile("FONC-DE.F")));
  AppState s;
  EXPECT_EQ(bytes.size(), kStateRecordSize);
  if (bytes.size() != kStateRecordSize) return s;
  std::array<uint8_t, kStateRecordSize> record{};
  std::copy(bytes.begin(), bytes.end(), record.begin());
  EXPECT_TRUE(TakeStateRecord(record, s));
  return s;
}

// The process ended by itself (whatever its code), not by a crash.
bool EndedNormally(int status) {
  return WIFEXITED(status);
}

// Runs the program with `pc`'s script, which ends with the request to end.
void RunUntilEnded() {
  ResetAppState();
  RunScript([] { StartUp({}); });
  std::exit(3);  // the script ran out before the request: the test fails below
}

// One run of the program on its own PC: the script is typed in the child,
// which ends; the files stay for the parent to read.
struct ProgramRun {
  // Starts from the state file of EarlierRun(), or from none.
  explicit ProgramRun(bool earlier_state = true) {
    ResetAppState();
    if (earlier_state) WriteStateFile(pc, EarlierRun());
  }
  // Runs the whole program in a child until the request to end; false when
  // the child did not end through it.
  bool EndDuringRun() {
    pc.fe().RequestShutdown();
    bool ended = false;
    EXPECT_EXIT(
        RunUntilEnded(),
        [&ended](int status) {
          ended = EndedNormally(status) && WEXITSTATUS(status) != 3;
          return EndedNormally(status);
        },
        "");
    return ended;
  }
  AppState Saved() const { return SavedState(pc); }
  HeadlessFrontend& fe() { return pc.fe(); }
  HeadlessPc pc;
};

// FICHIERS, ENTRER/CHARGER LA TABLE DE POINTS, then EFFACER TOUT.
void ClearTheTable(HeadlessFrontend& fe) {
  fe.Key("Enter").Key("Enter");
  for (int i = 0; i < 12; ++i) fe.Key("Tab");
  fe.Key("Enter");
}

TEST(ShutdownState, AtTheDoubtfulQuestionTheFitIsNotHalfSaved) {
  ProgramRun run;
  // APPROXIMATION, CALCUL DES COEFFICIENTS DEMANDES, Moindres Carrés.
  run.fe().Key("Enter").Key("Right").Key("Down").Key("Down").Key("Down").Key("Enter").Key("Enter");
  ASSERT_TRUE(run.EndDuringRun());
  const AppState saved = run.Saved();
  EXPECT_EQ(saved.FitState, 0) << "the state the fit found";
  EXPECT_EQ(saved.FitDistance, 0.125) << "the distance of the fit that was accepted";
  EXPECT_EQ(saved.Coefficients[1], RoundToReal6(1.001));
}

TEST(ShutdownState, AfterTheFitItsVerdict) {
  ProgramRun run;
  run.fe().Key("Enter").Key("Right").Key("Down").Key("Down").Key("Down").Key("Enter").Key("Enter");
  run.fe().Type("N");  // the doubtful fit is rejected
  ASSERT_TRUE(run.EndDuringRun());
  const AppState saved = run.Saved();
  EXPECT_EQ(saved.FitState, 2);
  EXPECT_EQ(saved.Coefficients[1], RoundToReal6(1.001));
}

TEST(ShutdownState, AtAQuestionOfADifferentialEquationTheOldTableIsSaved) {
  struct Case {
    const char* what;
    int item;  // of the EQUATIONS menu
    const char* equation;
    bool earlier_state;
  };
  const Case cases[] = {
      {"y'", 1, "Y", true},
      {"y''", 2, "-Y", true},
      {"y' without a table before", 1, "Y", false},
  };
  for (const Case& c : cases) {
    ProgramRun run(c.earlier_state);
    run.fe().Key("Enter").Key("Right").Key("Right");  // the differential equations
    for (int i = 1; i < c.item; ++i) run.fe().Key("Down");
    run.fe().Key("Enter").Type("O").Type(c.equation).Key("Enter");  // at "Entrer X0 ?"
    ASSERT_TRUE(run.EndDuringRun()) << c.what;
    const AppState saved = run.Saved();
    EXPECT_EQ(saved.PointsMissing, c.earlier_state ? 0 : 1) << c.what;
    EXPECT_EQ(saved.PointCount, c.earlier_state ? 3 : 0) << c.what << ": the table that existed";
    EXPECT_EQ(saved.FitState, c.earlier_state ? 0 : 1) << c.what;
  }
}

TEST(ShutdownState, InThePointEditorWhatItsExitWouldLeave) {
  // EFFACER TOUT, then n points typed.
  struct Case {
    int points;
    int16_t missing;
  };
  for (const Case c : {Case{0, 1}, Case{1, 1}, Case{2, 0}}) {
    ProgramRun run;
    ClearTheTable(run.fe());
    for (int i = 1; i <= c.points; ++i)
      run.fe().Type(std::to_string(10 * i)).Key("Enter").Type("5").Key("Enter");
    ASSERT_TRUE(run.EndDuringRun()) << c.points;
    const AppState saved = run.Saved();
    EXPECT_EQ(saved.PointCount, c.points);
    EXPECT_EQ(saved.PointsMissing, c.missing) << c.points << " point(s)";
    EXPECT_EQ(saved.FitState, 1);
    if (c.points > 0) {
      EXPECT_EQ(saved.PointX[1], 10);
    }
  }
}

TEST(ShutdownState, BetweenTwoCommandsTheWorkingStateItself) {
  ProgramRun run;
  ClearTheTable(run.fe());
  run.fe().Key("Esc");  // back to the menu
  ASSERT_TRUE(run.EndDuringRun());
  const AppState saved = run.Saved();
  EXPECT_EQ(saved.PointCount, 0);
  EXPECT_EQ(saved.PointsMissing, 1);
}

}  // namespace
}  // namespace korvelan

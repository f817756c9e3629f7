// A whole session through the menus of the real start-up, as a user types it:
// the function, the points, a fit by each method, the results, the end of the
// run. What the next run finds in the state file is what was fitted.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "frontend/headless/Headless.h"
#include "platform/Real6.h"
#include "shell/ProgramState.h"
#include "shell/StartUp.h"
#include "state/AppState.h"
#include "state/StateRecord.h"
#include "support/Bytes.h"

namespace korvelan {
namespace {

using test_support::ByteVector;
using test_support::ReadFileBytes;

// From the bar with no menu open: APPROXIMATION / ENTRER LA FONCTION, then
// the point table, then the fit with the given method item, then the end.
void TypeSession(HeadlessFrontend& fe, int method_item) {
  fe.Key("Enter").Key("Right").Key("Enter");  // FICHIERS, APPROXIMATION, item 1
  fe.Type("a*x + b").Key("Enter");
  fe.Key("Down").Key("Down").Key("Enter");  // ENTRER/CHARGER LA TABLE DE POINTS
  const char* points[][2] = {{"1", "3.1"}, {"2", "4.9"}, {"3", "7"}, {"4", "9.05"}};
  for (const auto& p : points) fe.Type(p[0]).Key("Enter").Type(p[1]).Key("Enter");
  fe.Key("Esc");
  fe.Key("Down").Key("Enter");  // CALCUL DES COEFFICIENTS DEMANDES
  for (int i = 1; i < method_item; ++i) fe.Key("Down");
  fe.Key("Enter");  // the method
  fe.Type(" ");     // "Taper une touche" under the results
  fe.Key("Alt+F4");
}

TEST(WholeSession, FunctionPointsAndAFitByEachMethodReachTheStateFile) {
  for (int method_item : {1, 2}) {
    ResetProgramState();
    HeadlessPc pc;
    TypeSession(pc.fe(), method_item);
    int code = -1;
    ASSERT_TRUE(RunScript([&] { code = StartUp({}); })) << "method " << method_item;
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(pc.fe().ScriptEmpty());
    EXPECT_EQ(pc.fe().Bells(), 0) << "no command was refused";

    const std::vector<uint8_t> state = ByteVector(ReadFileBytes(pc.HostFile("FONC-DE.F")));
    ASSERT_EQ(state.size(), kStateRecordSize);
    EXPECT_EQ(GetInt16(state, state_offset::kFunctionMissing), 0);
    EXPECT_EQ(GetInt16(state, state_offset::kPointsMissing), 0);
    EXPECT_EQ(GetInt16(state, state_offset::kFitState), 0) << "an accepted fit";
    EXPECT_EQ(GetInt16(state, state_offset::kPointCount), 4);
    EXPECT_EQ(GetInt16(state, state_offset::kCoefficientCount), 2);
    // The least-squares line through the four points: y = 1.995 x + 1.025.
    const double a = GetReal6(state, state_offset::kCoefficients);
    const double b = GetReal6(state, state_offset::kCoefficients + 6);
    EXPECT_NEAR(a, 1.995, 1e-6) << "method " << method_item;
    EXPECT_NEAR(b, 1.025, 1e-6) << "method " << method_item;
    const double distance = GetReal6(state, state_offset::kFitDistance);
    EXPECT_GT(distance, 0.0);
    EXPECT_LT(distance, 0.02);
    EXPECT_EQ(ReadFileBytes(pc.HostFile("EQUADIF.DEF")).size(), 770u);
  }
}

}  // namespace
}  // namespace korvelan

// The state file the terminal end-to-end test starts from (data/FONC-DE.F,
// written by a headless session: F(x)=a*x + b fitted by least squares
// through four points) is what the program reads as an accepted fit.

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>

#include "state/AppState.h"
#include "state/StateRecord.h"

namespace korvelan {
namespace {

TEST(EndToEndFixture, TheStateFileHoldsAnAcceptedFitOfAStraightLine) {
  std::ifstream in(std::string(KORVELAN_TEST_DATA_DIR) + "/../e2e/data/FONC-DE.F",
                   std::ios::binary);
  std::array<uint8_t, kStateRecordSize> record{};
  in.read(reinterpret_cast<char*>(record.data()), record.size());
  ASSERT_EQ(in.gcount(), static_cast<std::streamsize>(record.size()));
  EXPECT_EQ(in.peek(), EOF) << "exactly one record";
  AppState state;
  ASSERT_TRUE(TakeStateRecord(record, state));
  EXPECT_EQ(state.FormulaText, "A*X+B");  // as the formula editor keeps it
  EXPECT_EQ(state.FunctionMissing, 0);
  EXPECT_EQ(state.CoefficientsMissing, 0);
  EXPECT_EQ(state.PointsMissing, 0);
  EXPECT_EQ(state.FitState, 0);
  EXPECT_EQ(state.PointCount, 4);
  EXPECT_EQ(state.CoefficientCount, 2);
  EXPECT_NEAR(state.Coefficients[1], 1.995, 1e-6);
  EXPECT_NEAR(state.Coefficients[2], 1.025, 1e-6);
}

}  // namespace
}  // namespace korvelan

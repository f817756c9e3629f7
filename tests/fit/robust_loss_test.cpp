// Ceres' losses as the engine builds them against scipy's least_squares
// definitions: the cost of a residual r is 1/2 scale^2 rho((r/scale)^2),
// and the reweighting of the statistics is rho'.

#include <ceres/loss_function.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "fit/trust_region/RobustLoss.h"

namespace korvelan {
namespace {

TEST(RobustLoss, CeresLossesHaveScipysCostAndWeight) {
  struct LossCase {
    LossKind kind;
    std::function<double(double)> rho;  // scipy's, of z
  };
  const LossCase cases[] = {
      {LossKind::kHuber, [](double z) { return z <= 1 ? z : 2 * std::sqrt(z) - 1; }},
      {LossKind::kSoftL1, [](double z) { return 2 * (std::sqrt(1 + z) - 1); }},
      {LossKind::kCauchy, [](double z) { return std::log1p(z); }},
      {LossKind::kArctan, [](double z) { return std::atan(z); }},
  };
  for (const LossCase& c : cases)
    for (double scale : {1.0, 0.3, 5.0})
      for (double r : {0.05, 0.9, 2.5, 40.0}) {
        const RobustLoss loss{c.kind, scale};
        const auto ceres_loss = MakeCeresLoss(loss);
        ASSERT_NE(ceres_loss, nullptr);
        double rho[3];
        const double s = r * r, z = s / (scale * scale);
        ceres_loss->Evaluate(s, rho);
        const double expected = scale * scale * c.rho(z);
        EXPECT_NEAR(rho[0], expected, 1e-12 * std::fabs(expected)) << LossName(c.kind) << r;
        EXPECT_NEAR(rho[1], LossWeight(loss, z), 1e-12) << LossName(c.kind) << r;
        // The weight is the slope of scipy's rho.
        const double h = 1e-6 * z;
        EXPECT_NEAR(LossWeight(loss, z), (c.rho(z + h) - c.rho(z - h)) / (2 * h), 1e-6)
            << LossName(c.kind) << r;
      }
}

TEST(RobustLoss, NamesReadBack) {
  for (LossKind kind : {LossKind::kLinear, LossKind::kHuber, LossKind::kSoftL1, LossKind::kCauchy,
                        LossKind::kArctan}) {
    LossKind read = LossKind::kLinear;
    ASSERT_TRUE(LossFromName(LossName(kind), read));
    EXPECT_EQ(read, kind);
  }
  LossKind read = LossKind::kHuber;
  EXPECT_FALSE(LossFromName("tukey", read));
  EXPECT_EQ(MakeCeresLoss(RobustLoss{}), nullptr);
}

}  // namespace
}  // namespace korvelan

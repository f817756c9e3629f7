#pragma once
// The robust losses of the trust-region engine, with the conventions of
// scipy.optimize.least_squares: rho applied to z = (r / scale)^2 of each
// weighted residual r, the cost 1/2 scale^2 sum rho(z).
//   linear  rho(z) = z                  huber   z, or 2 sqrt(z) - 1 beyond 1
//   soft_l1 2 (sqrt(1 + z) - 1)         cauchy  ln(1 + z)
//   arctan  arctan(z)

#include <cstdint>
#include <memory>
#include <string_view>

namespace ceres {
class LossFunction;
}

namespace korvelan {

enum class LossKind : uint8_t { kLinear, kHuber, kSoftL1, kCauchy, kArctan };

struct RobustLoss {
  LossKind kind = LossKind::kLinear;
  double scale = 1;  // > 0
  bool robust() const { return kind != LossKind::kLinear; }
};

// "linear", "huber", "soft_l1", "cauchy", "arctan".
const char* LossName(LossKind kind);

// The kind a name gives; false for none.
bool LossFromName(std::string_view name, LossKind& kind);

// rho'(z): the weight of a residual in the reweighted least squares whose
// gradient at the solution is that of the robust cost.
double LossWeight(const RobustLoss& loss, double z);

// Ceres' own loss of the same cost on s = r^2 (null for linear): Huber,
// SoftLOne and Cauchy take the scale as it is; Ceres' ArctanLoss(a) is
// a atan(s / a), so it takes scale^2.
std::unique_ptr<ceres::LossFunction> MakeCeresLoss(const RobustLoss& loss);

}  // namespace korvelan

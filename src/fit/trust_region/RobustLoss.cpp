#include "fit/trust_region/RobustLoss.h"

#include <ceres/loss_function.h>

#include <cmath>

namespace korvelan {

namespace {

struct LossEntry {
  LossKind kind;
  const char* name;
};

constexpr LossEntry kLosses[] = {
    {LossKind::kLinear, "linear"}, {LossKind::kHuber, "huber"},   {LossKind::kSoftL1, "soft_l1"},
    {LossKind::kCauchy, "cauchy"}, {LossKind::kArctan, "arctan"},
};

}  // namespace

const char* LossName(LossKind kind) {
  for (const LossEntry& entry : kLosses)
    if (entry.kind == kind) return entry.name;
  return "linear";
}

bool LossFromName(std::string_view name, LossKind& kind) {
  for (const LossEntry& entry : kLosses)
    if (name == entry.name) {
      kind = entry.kind;
      return true;
    }
  return false;
}

double LossWeight(const RobustLoss& loss, double z) {
  switch (loss.kind) {
    case LossKind::kLinear:
      return 1;
    case LossKind::kHuber:
      return z <= 1 ? 1 : 1 / std::sqrt(z);
    case LossKind::kSoftL1:
      return 1 / std::sqrt(1 + z);
    case LossKind::kCauchy:
      return 1 / (1 + z);
    case LossKind::kArctan:
      return 1 / (1 + z * z);
  }
  return 1;
}

std::unique_ptr<ceres::LossFunction> MakeCeresLoss(const RobustLoss& loss) {
  const double a = loss.scale;
  switch (loss.kind) {
    case LossKind::kLinear:
      return nullptr;
    case LossKind::kHuber:
      return std::make_unique<ceres::HuberLoss>(a);
    case LossKind::kSoftL1:
      return std::make_unique<ceres::SoftLOneLoss>(a);
    case LossKind::kCauchy:
      return std::make_unique<ceres::CauchyLoss>(a);
    case LossKind::kArctan:
      return std::make_unique<ceres::ArctanLoss>(a * a);
  }
  return nullptr;
}

}  // namespace korvelan

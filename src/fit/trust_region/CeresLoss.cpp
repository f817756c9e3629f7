// Ceres' own losses, built into korvelan-ceres.so with the fits that use
// them (RobustLoss.h declares MakeCeresLoss with the losses it mirrors).

#include "fit/trust_region/RobustLoss.h"

#include <ceres/loss_function.h>

#include <memory>

namespace korvelan {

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

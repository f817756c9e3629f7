#include "fit/trust_region/RobustLoss.h"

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

}  // namespace korvelan

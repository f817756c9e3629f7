// The entry point of korvelan-ceres.so: the module's own fits (built with
// hidden symbols, so that these addresses are the module's and not the
// loader's forwarders of the same names).

#include "fit/trust_region/CeresModule.h"

extern "C" __attribute__((visibility("default"))) const korvelan::CeresModule*
korvelan_ceres_module(int version) {
  static const korvelan::CeresModule table{&korvelan::SolveFull, &korvelan::PolishAtBounds,
                                           &korvelan::OrthogonalDistanceFit};
  return version == korvelan::kCeresModuleVersion ? &table : nullptr;
}

#pragma once
// The fits that run in ceres::Solver (FullSolve.h, OrthogonalDistanceFit.h)
// are built into the module korvelan-ceres.so, with Ceres and its libraries
// (glog, the sparse and dense linear algebra): a fit that TinySolver takes
// never loads them. The program and the Python module call these functions
// through forwarders of the same signatures (CeresModuleCalls.cpp) that load
// the module the first time (platform/ModuleLoader.h).

#include "fit/trust_region/FullSolve.h"
#include "fit/trust_region/OrthogonalDistanceFit.h"

namespace korvelan {

inline constexpr char kCeresModuleFile[] = "korvelan-ceres.so";
inline constexpr char kCeresModuleEntry[] = "korvelan_ceres_module";
// Changes with the table's layout or the types it passes.
inline constexpr int kCeresModuleVersion = 1;

struct CeresModule {
  decltype(&SolveFull) solve_full;
  decltype(&PolishAtBounds) polish_at_bounds;
  decltype(&OrthogonalDistanceFit) orthogonal_distance_fit;
};

}  // namespace korvelan

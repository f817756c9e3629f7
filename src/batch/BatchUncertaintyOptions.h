#pragma once
// What a fit is asked for beyond its coefficients: confidence and
// prediction bands, profile-likelihood intervals, the report in French.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace korvelan::batch {

inline constexpr size_t kDefaultBandPoints = 200;
// More abscissae than any figure wants, few enough to print.
inline constexpr size_t kMaxBandPoints = 1000000;

struct UncertaintyOptions {
  std::optional<double> band_level;                   // --band LEVEL
  std::vector<double> band_x;                         // --band-x X1,X2,...
  std::optional<size_t> band_points;                  // --band-points N
  std::optional<double> band_sigma;                   // --band-sigma S
  bool profile = false;                               // --profile
  std::optional<std::vector<double>> profile_levels;  // --profile-levels
  std::string profile_trace;                          // --profile-trace FILE
  bool report = false;                                // --report
};

}  // namespace korvelan::batch

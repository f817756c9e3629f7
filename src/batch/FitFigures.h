#pragma once
// The statistics of a fit at the coefficients it returned: RSS (the weighted
// chi-square with sigma), ndf, residual standard deviation, reduced
// chi-square, R², the relative distance sqrt(S / SY), the standard error of
// each adjusted coefficient and their correlation. Standard errors are scaled
// by sqrt(RSS / ndf) unless the sigmas are absolute. The figures are those
// of the fit command's statistics page (ComputeFitStatistics), in the order
// the batch reports want them.

#include <array>
#include <string>

#include "fit/FitProblem.h"

namespace korvelan::batch {

struct FitFigures {
  double rss = 0;
  int ndf = 0;
  double residual_sd = 0;
  double reduced_chi2 = 0;
  double r2 = 0;
  double distance = 0;  // sqrt(sum (y - F)² / sum y²), unweighted
  // False when the standard errors cannot be had; `problem` then says why
  // in French (ndf <= 0, a singular Jacobian, the coefficients concerned).
  bool errors_available = false;
  std::string problem;
  std::array<double, kMaxCoefficients + 1> stderr_of{};  // 1-based by letter
  // correlation[a][b] for positions a, b in the adjusted list.
  std::array<std::array<double, kMaxCoefficients>, kMaxCoefficients> correlation{};
};

// coefficients[1..count] as the formula has them, `adjusted` among them.
FitFigures ComputeFitFigures(const WeightedPoints& points, const CoefficientBlock& coefficients,
                             int16_t count, const AdjustedSet& adjusted, bool absolute_sigma);

}  // namespace korvelan::batch

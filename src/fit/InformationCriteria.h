#pragma once
// The information criteria of a least-squares fit, as lmfit computes them
// (S the sum of squares, or the weighted chi^2; n points, k adjusted
// coefficients):
//   aic = n ln(S/n) + 2k,  bic = n ln(S/n) + k ln n,
//   aicc = aic + 2k(k+1)/(n-k-1)  (none when n-k-1 <= 0),
//   loglik = -n/2 (ln(2 pi S/n) + 1) + 1/2 sum ln w_i  (w_i = 1/sigma_i^2; the
//   sum is 0 unweighted), the Gaussian log-likelihood at the maximum-likelihood
//   variance, R's logLik: R's AIC is -2 loglik + 2(k+1).

#include <span>

#include "fit/CurveFitProblem.h"

namespace korvelan {

struct InformationCriteria {
  bool available = false;  // false: S is not above 0 or n < 1; no figure
  double aic = 0;
  double bic = 0;
  double loglik = 0;
  bool has_aicc = false;
  double aicc = 0;
};

InformationCriteria ComputeInformationCriteria(int points, int adjusted, double sum_of_squares,
                                               double sum_log_weights);

// The sum of ln(1/sigma_i^2) over every point of every set that has sigma.
double SumLogWeights(const CurveFitProblem& problem);

}  // namespace korvelan

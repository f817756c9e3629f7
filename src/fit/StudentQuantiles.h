#pragma once
// The quantiles the uncertainties of a fit take: Student's t at ndf degrees
// of freedom (the two-sided factor of a confidence interval) and F(1, ndf)
// (the threshold of a profile interval: F(1, n) is t(n) squared). From the
// regularised incomplete beta function, inverted by safeguarded Newton steps
// to the last bits of a double.

#include <optional>

namespace korvelan {

// The regularised incomplete beta function I_x(a, b), a, b > 0, x in [0, 1].
double RegularisedIncompleteBeta(double a, double b, double x);

// P(T <= t) for Student's T with ndf degrees of freedom.
double StudentDistribution(double t, double ndf);

// The t with P(T <= t) = p; none unless 0 < p < 1 and ndf > 0.
std::optional<double> StudentQuantile(double p, double ndf);

// The t of a two-sided interval of probability `level`: the quantile at
// (1 + level) / 2. None unless 0 < level < 1 and ndf > 0.
std::optional<double> TwoSidedStudentFactor(double level, double ndf);

// The quantile of F(1, ndf) at `level`, the square of the two-sided t.
std::optional<double> FisherOneQuantile(double level, double ndf);

}  // namespace korvelan

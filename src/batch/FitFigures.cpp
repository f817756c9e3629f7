#include "batch/FitFigures.h"

#include <Eigen/Dense>
#include <cmath>
#include <vector>

#include "batch/BatchFormula.h"

namespace korvelan::batch {

FitFigures ComputeFitFigures(const WeightedPoints& points, const CoefficientBlock& coefficients,
                             const AdjustedSet& adjusted, bool absolute_sigma) {
  FitFigures f;
  const size_t n = points.size();
  const int m = adjusted.m;
  Eigen::VectorXd r(static_cast<Eigen::Index>(n));
  Eigen::MatrixXd j(static_cast<Eigen::Index>(n), m);
  if (EvaluateResiduals(points, coefficients, adjusted, 0, n, r.data(), j.data(), n) != 0) {
    f.problem = "F n'a pas de valeur (ou pas de dérivée) en un point aux coefficients trouvés.";
    return f;
  }
  f.rss = r.squaredNorm();
  f.ndf = static_cast<int>(n) - m;
  double sy = 0, plain = 0, mean = 0, weights = 0;
  for (size_t i = 0; i < n; ++i) {
    const double w = points.sigma.empty() ? 1 : 1 / (points.sigma[i] * points.sigma[i]);
    mean += w * points.y[i];
    weights += w;
    sy += points.y[i] * points.y[i];
    const double plain_r = points.sigma.empty() ? r[static_cast<Eigen::Index>(i)]
                                                : r[static_cast<Eigen::Index>(i)] * points.sigma[i];
    plain += plain_r * plain_r;
  }
  mean /= weights;
  double total = 0;
  for (size_t i = 0; i < n; ++i) {
    const double w = points.sigma.empty() ? 1 : 1 / (points.sigma[i] * points.sigma[i]);
    total += w * (points.y[i] - mean) * (points.y[i] - mean);
  }
  f.distance = sy > 0 ? std::sqrt(plain / sy) : 0;
  f.r2 = total > 0 ? 1 - f.rss / total : 0;
  if (f.ndf <= 0) {
    f.problem = "pas d'écart-type : il faut plus de points que de coefficients ajustés (ndl = " +
                std::to_string(f.ndf) + ").";
    return f;
  }
  f.reduced_chi2 = f.rss / f.ndf;
  f.residual_sd = std::sqrt(f.reduced_chi2);
  if (m == 0) {
    f.errors_available = true;
    return f;
  }
  std::string without_effect;
  for (int c = 0; c < m; ++c)
    if (j.col(c).isZero(0))
      without_effect += " " + LetterName(adjusted.index[static_cast<size_t>(c)]);
  if (!without_effect.empty()) {
    f.problem = "pas d'écart-type : sans effet sur F :" + without_effect + ".";
    return f;
  }
  Eigen::ColPivHouseholderQR<Eigen::MatrixXd> qr(j);
  qr.setThreshold(1e-12);
  if (qr.rank() < m) {
    f.problem =
        "pas d'écart-type : les coefficients ajustés ne sont pas indépendants (JtJ "
        "singulière).";
    return f;
  }
  const Eigen::MatrixXd upper = qr.matrixR().topLeftCorner(m, m).triangularView<Eigen::Upper>();
  const Eigen::MatrixXd rinv =
      upper.triangularView<Eigen::Upper>().solve(Eigen::MatrixXd::Identity(m, m));
  const Eigen::MatrixXd permuted = rinv * rinv.transpose();
  const Eigen::MatrixXd cov = qr.colsPermutation() * permuted * qr.colsPermutation().transpose();
  const double scale = absolute_sigma ? 1.0 : f.reduced_chi2;
  for (int a = 0; a < m; ++a) {
    f.stderr_of[static_cast<size_t>(adjusted.index[static_cast<size_t>(a)])] =
        std::sqrt(cov(a, a) * scale);
    for (int b = 0; b < m; ++b)
      f.correlation[static_cast<size_t>(a)][static_cast<size_t>(b)] =
          cov(a, b) / std::sqrt(cov(a, a) * cov(b, b));
  }
  f.errors_available = true;
  return f;
}

}  // namespace korvelan::batch

#include "fit/CovarianceFactorisation.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace korvelan {

void FoldJacobianRow(Matrix6& r, Vector6 row, int m) {
  for (int k = 0; k < m; ++k) {
    if (row[k] == 0) continue;
    const double h = std::hypot(r[k][k], row[k]);
    const double c = r[k][k] / h;
    const double s = row[k] / h;
    r[k][k] = h;
    row[k] = 0;
    for (int j = k + 1; j < m; ++j) {
      const double upper = r[k][j];
      r[k][j] = c * upper + s * row[j];
      row[j] = c * row[j] - s * upper;
    }
  }
}

namespace {

constexpr int kMaxSweeps = 60;

// One-sided Jacobi on the m x n matrix a (columns 0..n): rotates pairs of
// columns until all are orthogonal; v collects the rotations.
void OrthogonaliseColumns(Matrix6& a, Matrix6& v, int m, int n) {
  const double eps = std::numeric_limits<double>::epsilon();
  for (int sweep = 0; sweep < kMaxSweeps; ++sweep) {
    bool rotated = false;
    for (int p = 0; p < n; ++p) {
      for (int q = p + 1; q < n; ++q) {
        double alpha = 0, beta = 0, gamma = 0;
        for (int i = 0; i < m; ++i) {
          alpha += a[i][p] * a[i][p];
          beta += a[i][q] * a[i][q];
          gamma += a[i][p] * a[i][q];
        }
        if (std::fabs(gamma) <= eps * std::sqrt(alpha * beta)) continue;
        rotated = true;
        const double zeta = (beta - alpha) / (2 * gamma);
        const double t = std::copysign(1.0, zeta) / (std::fabs(zeta) + std::hypot(1.0, zeta));
        const double c = 1 / std::hypot(1.0, t);
        const double s = c * t;
        for (int i = 0; i < m; ++i) {
          const double ap = a[i][p];
          a[i][p] = c * ap - s * a[i][q];
          a[i][q] = s * ap + c * a[i][q];
        }
        for (int i = 0; i < 6; ++i) {
          const double vp = v[i][p];
          v[i][p] = c * vp - s * v[i][q];
          v[i][q] = s * vp + c * v[i][q];
        }
      }
    }
    if (!rotated) return;
  }
}

}  // namespace

NormalInverse InvertNormalMatrix(const Matrix6& r, int m) {
  NormalInverse out;
  // The non-zero columns of R, scaled to unit length: column j of `a` is
  // coefficient used[j].
  std::array<int, 6> used{};
  int n = 0;
  Matrix6 a{};
  for (int k = 0; k < m; ++k) {
    double norm = 0;
    for (int i = 0; i <= k; ++i) norm = std::hypot(norm, r[i][k]);
    out.column_norm[k] = norm;
    if (norm == 0) continue;
    for (int i = 0; i < m; ++i) a[i][n] = r[i][k] / norm;
    used[n++] = k;
  }
  Matrix6 w{};  // rotations of the used columns
  for (int j = 0; j < n; ++j) w[j][j] = 1;
  OrthogonaliseColumns(a, w, m, n);

  // Singular values in decreasing order, with their vectors in coefficient
  // numbering.
  std::array<int, 6> order{};
  Vector6 sigma{};
  for (int j = 0; j < n; ++j) {
    double norm = 0;
    for (int i = 0; i < m; ++i) norm = std::hypot(norm, a[i][j]);
    sigma[j] = norm;
    order[j] = j;
  }
  std::sort(order.begin(), order.begin() + n, [&](int x, int y) { return sigma[x] > sigma[y]; });
  out.vectors = n;
  for (int j = 0; j < n; ++j) {
    out.singular[j] = sigma[order[j]];
    for (int i = 0; i < n; ++i) out.v[used[i]][j] = w[i][order[j]];
    if (out.singular[j] >= kNearlySingular * out.singular[0] && out.singular[j] > 0) ++out.rank;
  }
  out.full_rank = n == m && out.rank == m;
  if (!out.full_rank) return out;

  // (J^T J)^-1 = D^-1 V S^-2 V^T D^-1, D the column norms.
  for (int k = 0; k < m; ++k) {
    for (int l = 0; l < m; ++l) {
      double sum = 0;
      for (int j = 0; j < m; ++j)
        sum += out.v[k][j] * out.v[l][j] / (out.singular[j] * out.singular[j]);
      out.inverse[k][l] = sum / (out.column_norm[k] * out.column_norm[l]);
    }
  }
  return out;
}

}  // namespace korvelan

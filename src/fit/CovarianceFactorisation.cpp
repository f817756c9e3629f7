#include "fit/CovarianceFactorisation.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace korvelan {

void FoldJacobianRow(SquareMatrix& r, std::span<double> row, int m) {
  for (int k = 0; k < m; ++k) {
    if (row[static_cast<size_t>(k)] == 0) continue;
    double* rk = r[k];
    const double h = std::hypot(rk[k], row[static_cast<size_t>(k)]);
    const double c = rk[k] / h;
    const double s = row[static_cast<size_t>(k)] / h;
    rk[k] = h;
    row[static_cast<size_t>(k)] = 0;
    for (int j = k + 1; j < m; ++j) {
      const double upper = rk[j];
      rk[j] = c * upper + s * row[static_cast<size_t>(j)];
      row[static_cast<size_t>(j)] = c * row[static_cast<size_t>(j)] - s * upper;
    }
  }
}

namespace {

constexpr int kMaxSweeps = 60;

// One-sided Jacobi on the m x n matrix a (columns 0..n): rotates pairs of
// columns until all are orthogonal; v (n x n) collects the rotations.
void OrthogonaliseColumns(SquareMatrix& a, SquareMatrix& v, int m, int n) {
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
        for (int i = 0; i < n; ++i) {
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

NormalInverse InvertNormalMatrix(const SquareMatrix& r, int m) {
  NormalInverse out;
  out.inverse = SquareMatrix(m);
  out.v = SquareMatrix(m);
  out.column_norm.assign(static_cast<size_t>(m), 0.0);
  out.singular.assign(static_cast<size_t>(m), 0.0);
  // The non-zero columns of R, scaled to unit length: column j of `a` is
  // coefficient used[j].
  std::vector<int> used(static_cast<size_t>(m));
  int n = 0;
  SquareMatrix a(m);
  for (int k = 0; k < m; ++k) {
    double norm = 0;
    for (int i = 0; i <= k; ++i) norm = std::hypot(norm, r[i][k]);
    out.column_norm[static_cast<size_t>(k)] = norm;
    if (norm == 0) continue;
    for (int i = 0; i < m; ++i) a[i][n] = r[i][k] / norm;
    used[static_cast<size_t>(n++)] = k;
  }
  SquareMatrix w(m);  // rotations of the used columns
  for (int j = 0; j < n; ++j) w[j][j] = 1;
  OrthogonaliseColumns(a, w, m, n);

  // Singular values in decreasing order, with their vectors in coefficient
  // numbering.
  std::vector<int> order(static_cast<size_t>(m));
  std::vector<double> sigma(static_cast<size_t>(m));
  for (int j = 0; j < n; ++j) {
    double norm = 0;
    for (int i = 0; i < m; ++i) norm = std::hypot(norm, a[i][j]);
    sigma[static_cast<size_t>(j)] = norm;
    order[static_cast<size_t>(j)] = j;
  }
  std::sort(order.begin(), order.begin() + n, [&](int x, int y) {
    return sigma[static_cast<size_t>(x)] > sigma[static_cast<size_t>(y)];
  });
  out.vectors = n;
  for (int j = 0; j < n; ++j) {
    const int from = order[static_cast<size_t>(j)];
    out.singular[static_cast<size_t>(j)] = sigma[static_cast<size_t>(from)];
    for (int i = 0; i < n; ++i) out.v[used[static_cast<size_t>(i)]][j] = w[i][from];
    if (out.singular[static_cast<size_t>(j)] >= kNearlySingular * out.singular[0] &&
        out.singular[static_cast<size_t>(j)] > 0)
      ++out.rank;
  }
  out.full_rank = n == m && out.rank == m;
  if (!out.full_rank) return out;

  // (J^T J)^-1 = D^-1 V S^-2 V^T D^-1, D the column norms.
  for (int k = 0; k < m; ++k) {
    for (int l = 0; l < m; ++l) {
      double sum = 0;
      for (int j = 0; j < m; ++j) {
        const double s = out.singular[static_cast<size_t>(j)];
        sum += out.v[k][j] * out.v[l][j] / (s * s);
      }
      out.inverse[k][l] =
          sum / (out.column_norm[static_cast<size_t>(k)] * out.column_norm[static_cast<size_t>(l)]);
    }
  }
  return out;
}

}  // namespace korvelan

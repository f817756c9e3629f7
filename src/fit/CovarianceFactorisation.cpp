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

// Below this, or not finite, a column's sum of squares may have lost
// digits to underflow or overflowed: its rows are rotated one by one.
constexpr double kSafeSquares = 1e-290;

// The rows of the block from column `from` on, by rotations (the columns
// before it are already reflected to zero).
void FoldRemainingRows(SquareMatrix& r, const double* columns, size_t stride, size_t count,
                       int from, int m) {
  std::vector<double> row(static_cast<size_t>(m));
  for (size_t i = 0; i < count; ++i) {
    for (int k = 0; k < m; ++k)
      row[static_cast<size_t>(k)] = k < from ? 0 : columns[static_cast<size_t>(k) * stride + i];
    FoldJacobianRow(r, row, m);
  }
}

// sum a[i] b[i] over four running sums: a chain of additions one after the
// other waits on each; four proceed at once.
double Dot(const double* a, const double* b, size_t count) {
  double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
  size_t i = 0;
  for (; i + 4 <= count; i += 4) {
    s0 += a[i] * b[i];
    s1 += a[i + 1] * b[i + 1];
    s2 += a[i + 2] * b[i + 2];
    s3 += a[i + 3] * b[i + 3];
  }
  for (; i < count; ++i) s0 += a[i] * b[i];
  return (s0 + s1) + (s2 + s3);
}

}  // namespace

void FoldJacobianBlock(SquareMatrix& r, double* columns, size_t stride, size_t count, int m) {
  for (int k = 0; k < m; ++k) {
    double* a = columns + static_cast<size_t>(k) * stride;
    const double squares = Dot(a, a, count);
    double* rk = r[k];
    const double diagonal = rk[k];
    const double total = diagonal * diagonal + squares;
    if (squares < kSafeSquares || !std::isfinite(total)) {
      if (std::all_of(a, a + count, [](double v) { return v == 0; })) continue;
      FoldRemainingRows(r, columns, stride, count, k, m);
      return;
    }
    // The reflection that takes (diagonal, a) to (-sign(diagonal) norm, 0):
    // v = (diagonal + sign norm, a), H = I - beta v v^T.
    const double norm = std::sqrt(total);
    const double head = diagonal + std::copysign(norm, diagonal);
    const double beta = 1 / (norm * (norm + std::fabs(diagonal)));
    for (int j = k + 1; j < m; ++j) {
      double* b = columns + static_cast<size_t>(j) * stride;
      const double f = beta * (head * rk[j] + Dot(a, b, count));
      rk[j] -= f * head;
      for (size_t i = 0; i < count; ++i) b[i] -= f * a[i];
    }
    // The row's sign turned so that the diagonal stays positive, as the
    // rotations leave it.
    rk[k] = norm;
    if (!std::signbit(diagonal))
      for (int j = k + 1; j < m; ++j) rk[j] = -rk[j];
  }
}

void FoldTriangle(SquareMatrix& r, const SquareMatrix& other, int m) {
  std::vector<double> columns(static_cast<size_t>(m) * static_cast<size_t>(m));
  for (int k = 0; k < m; ++k)
    for (int i = 0; i < m; ++i) columns[static_cast<size_t>(k * m + i)] = i <= k ? other[i][k] : 0;
  FoldJacobianBlock(r, columns.data(), static_cast<size_t>(m), static_cast<size_t>(m), m);
}

namespace {

constexpr int kMaxSweeps = 60;

// One-sided Jacobi on the m x n matrix a (columns 0..n): rotates pairs of
// columns until all are orthogonal; v (n x n) collects the rotations.
void OrthogonaliseColumns(SquareMatrix& a, SquareMatrix& v, int m, int n, NormRule rule) {
  // sqrt(1 + z^2), by hypot where z^2 would overflow (or always).
  const auto root = [rule](double z) {
    return rule == NormRule::kSquares && std::fabs(z) < 1e150 ? std::sqrt(1 + z * z)
                                                              : std::hypot(1.0, z);
  };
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
        const double t = std::copysign(1.0, zeta) / (std::fabs(zeta) + root(zeta));
        const double c = 1 / root(t);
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

namespace {

// The norm of column `column` of a's rows 0..rows-1.
double ColumnNorm(const SquareMatrix& a, int column, int rows, NormRule rule) {
  if (rule == NormRule::kSquares) {
    double squares = 0;
    for (int i = 0; i < rows; ++i) squares += a[i][column] * a[i][column];
    if (squares >= kSafeSquares && std::isfinite(squares)) return std::sqrt(squares);
    if (squares == 0) return 0;
  }
  double norm = 0;
  for (int i = 0; i < rows; ++i) norm = std::hypot(norm, a[i][column]);
  return norm;
}

}  // namespace

NormalInverse InvertNormalMatrix(const SquareMatrix& r, int m, NormRule rule) {
  NormalInverse out;
  InvertNormalMatrix(r, m, rule, out);
  return out;
}

void InvertNormalMatrix(const SquareMatrix& r, int m, NormRule rule, NormalInverse& out) {
  out.full_rank = false;
  out.vectors = out.rank = 0;
  out.inverse = SquareMatrix(m);
  out.v = SquareMatrix(m);
  out.column_norm.assign(static_cast<size_t>(m), 0.0);
  out.singular.assign(static_cast<size_t>(m), 0.0);
  // The non-zero columns of R, scaled to unit length: column j of `a` is
  // coefficient used[j].
  // Scratch kept per thread from call to call: every cell read is written
  // first.
  thread_local std::vector<int> used, order;
  thread_local std::vector<double> sigma;
  thread_local SquareMatrix a, w;
  if (a.size() != m) {
    a = SquareMatrix(m);
    w = SquareMatrix(m);
  }
  used.resize(static_cast<size_t>(m));
  order.resize(static_cast<size_t>(m));
  sigma.resize(static_cast<size_t>(m));
  int n = 0;
  for (int k = 0; k < m; ++k) {
    const double norm = ColumnNorm(r, k, k + 1, rule);
    out.column_norm[static_cast<size_t>(k)] = norm;
    if (norm == 0) continue;
    for (int i = 0; i < m; ++i) a[i][n] = r[i][k] / norm;
    used[static_cast<size_t>(n++)] = k;
  }
  // The rotations of the used columns, from the identity.
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) w[i][j] = i == j ? 1 : 0;
  OrthogonaliseColumns(a, w, m, n, rule);

  // Singular values in decreasing order, with their vectors in coefficient
  // numbering.
  for (int j = 0; j < n; ++j) {
    sigma[static_cast<size_t>(j)] = ColumnNorm(a, j, m, rule);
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
  if (!out.full_rank) return;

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
}

}  // namespace korvelan

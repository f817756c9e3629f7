/*
 * Solves small symmetric systems by two factorisations: L D L-transposed, which accepts negative
 * and tiny pivots, and U-transposed U, which takes square roots and so wants pivots above a
 * threshold. Both work on a copy of the matrix and leave the solution in b, so a caller can change
 * its own matrix and try again. The guards used by the second refuse some products and quotients
 * of extreme numbers before they are formed.
 */
#include "fit/LinearSolvers.h"

#include <cmath>

#include "fit/FitModel.h"

namespace korvelan {

namespace {
constexpr double kHuge = 1e18;
constexpr double kTiny = 1e-18;

// A NaN compares false here and in IsTinyNonZero, so the guards let it through.
bool IsHuge(double v) {
  return std::abs(v) > kHuge;
}
bool IsTinyNonZero(double v) {
  return v != 0 && std::abs(v) < kTiny;
}
}  // namespace

void SolveLdl(Matrix6 a, Vector6& b, int n, int16_t& status) {
  status = fitstatus::kConverged;
  Matrix6 l{};  // l[i][k], k < i
  Vector6 d{};
  for (int i = 0; i < n; ++i) {
    double di = a[i][i];
    // For the rows {4, 2} and {2, 3}, d[0] = 4 and l[1][0] = 2 / 4 = 0.5, then d[1] = 3 - 0.5 *
    // 0.5 * 4 = 2.
    for (int k = 0; k < i; ++k) di -= l[i][k] * l[i][k] * d[k];
    if (di == 0) {
      status = fitstatus::kSingular;
      return;
    }
    d[i] = di;
    for (int j = i + 1; j < n; ++j) {
      double s = a[i][j];
      for (int k = 0; k < i; ++k) s -= l[i][k] * l[j][k] * d[k];
      l[j][i] = s / di;
    }
  }
  // The three stages undo L, D and L-transposed in turn. With that matrix and b = {8, 8}, y is {8,
  // 4}, then {2, 2} after the division, and x = {1, 2}.
  Vector6 y{};
  for (int i = 0; i < n; ++i) {
    double s = b[i];
    for (int j = 0; j < i; ++j) s -= l[i][j] * y[j];
    y[i] = s;
  }
  for (int i = 0; i < n; ++i) y[i] /= d[i];
  Vector6 x{};
  for (int i = n - 1; i >= 0; --i) {
    double s = y[i];
    for (int j = i + 1; j < n; ++j) s -= l[j][i] * x[j];
    x[i] = s;
  }
  for (int i = 0; i < n; ++i) b[i] = x[i];
}

bool ProductGuard(double x, double y) {
  return (IsHuge(x) && IsHuge(y)) || (IsTinyNonZero(x) && IsTinyNonZero(y));
}

bool QuotientGuard(double x, double y) {
  return (IsTinyNonZero(x) && IsHuge(y)) || (IsHuge(x) && IsTinyNonZero(y));
}

void SolveCholesky(Matrix6 a, Vector6& b, int n, double threshold, double& pivot_value,
                   int& pivot_row, int16_t& status) {
  status = fitstatus::kConverged;
  Matrix6 u{};  // upper triangle: u[j][i], j <= i
  auto refuse = [&status] { status = fitstatus::kOverflow; };
  for (int i = 0; i < n; ++i) {
    double s = 0;
    for (int j = 0; j < i; ++j) {
      // The entry is multiplied by itself, so one huge or tiny value is enough to refuse.
      if (IsHuge(u[j][i]) || IsTinyNonZero(u[j][i])) return refuse();
      s += u[j][i] * u[j][i];
    }
    const double dd = a[i][i] - s;
    if (dd <= threshold) {
      status = fitstatus::kPivotTooSmall;
      pivot_value = dd;
      pivot_row = i + 1;
      return;
    }
    u[i][i] = std::sqrt(dd);
    for (int k = i + 1; k < n; ++k) {
      s = 0;
      for (int j = 0; j < i; ++j) {
        if (ProductGuard(u[j][k], u[j][i])) return refuse();
        s += u[j][k] * u[j][i];
      }
      if (QuotientGuard(a[i][k], u[i][i])) return refuse();
      u[i][k] = (a[i][k] - s) / u[i][i];
    }
    // Forward substitution of U-transposed y = b, row by row as U grows.
    s = 0;
    for (int j = 0; j < i; ++j) s += u[j][i] * b[j];
    if (QuotientGuard(b[i], u[i][i])) return refuse();
    b[i] = (b[i] - s) / u[i][i];
  }
  // With n = 0 there is no last row for b[n - 1] to name; status stays 0.
  if (n < 1) return;
  b[n - 1] = b[n - 1] / u[n - 1][n - 1];
  for (int i = n - 2; i >= 0; --i) {
    double s = 0;
    for (int k = i + 1; k < n; ++k) {
      if (ProductGuard(u[i][k], b[k])) return refuse();
      s += u[i][k] * b[k];
    }
    if (ProductGuard(b[i], u[i][i])) return refuse();
    b[i] = (b[i] - s) / u[i][i];
  }
}

}  // namespace korvelan

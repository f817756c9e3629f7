// The symmetric solvers and the magnitude guards of the fitting engines.

#include <gtest/gtest.h>

#include "fit/LinearSolvers.h"

namespace korvelan {
namespace {

// a x for the symmetric matrix given by its upper part.
Vector6 MultiplySymmetric(const Matrix6& a, const Vector6& x, int n) {
  Vector6 y{};
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) y[i] += (j >= i ? a[i][j] : a[j][i]) * x[j];
  return y;
}

TEST(SolveLdl, SolvesSymmetricSystemsReadingOnlyTheUpperPart) {
  // An indefinite matrix: no pivoting is needed as long as no pivot is 0.
  Matrix6 a{};
  a[0] = {4, 2, -2};
  a[1] = {99, -3, 1};  // 99 and the -7 below are not read
  a[2] = {-7, 99, 5};
  const Vector6 expected = {1, -2, 3};
  Vector6 b = MultiplySymmetric(a, expected, 3);
  int16_t status = -1;
  SolveLdl(a, b, 3, status);
  EXPECT_EQ(status, 0);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(b[i], expected[i], 1e-12) << i;
}

TEST(SolveLdl, RefusesOnlyAnExactlyZeroPivot) {
  // Identical rows give a second pivot of exactly 0: b stays as it was.
  Matrix6 singular{};
  singular[0] = {2, 2};
  singular[1] = {2, 2};
  Vector6 b = {1, 3};
  int16_t status = -1;
  SolveLdl(singular, b, 2, status);
  EXPECT_EQ(status, 2);
  EXPECT_EQ(b[0], 1);
  EXPECT_EQ(b[1], 3);

  // A first pivot of 0 is refused at once.
  Matrix6 zero_first{};
  zero_first[0] = {0, 1};
  zero_first[1] = {1, 1};
  SolveLdl(zero_first, b, 2, status);
  EXPECT_EQ(status, 2);

  // A tiny pivot is used as it is.
  Matrix6 tiny{};
  tiny[0][0] = 1e-30;
  b = {1e-30};
  SolveLdl(tiny, b, 1, status);
  EXPECT_EQ(status, 0);
  EXPECT_DOUBLE_EQ(b[0], 1);
}

TEST(SolveLdl, EmptySystemIsSolved) {
  Matrix6 a{};
  Vector6 b{};
  int16_t status = -1;
  SolveLdl(a, b, 0, status);
  EXPECT_EQ(status, 0);
}

TEST(Guards, RefuseOnlyTheStatedMagnitudes) {
  struct Case {
    double x, y;
    bool product_refused, quotient_refused;
  };
  const Case cases[] = {
      {1e19, 1e19, true, false},   {1e19, -2e18, true, false},   {1e19, 1, false, false},
      {1e-19, 1e-19, true, false}, {1e-19, 0, false, false},     {0, 1e-19, false, false},
      {1e-19, 1e19, false, true},  {1e19, 1e-19, false, true},   {1e19, 0, false, false},
      {1e18, 1e18, false, false},  {1e-18, 1e-18, false, false}, {-1e-19, -1e19, false, true},
      {3, 4, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProductGuard(c.x, c.y), c.product_refused) << c.x << " * " << c.y;
    EXPECT_EQ(QuotientGuard(c.x, c.y), c.quotient_refused) << c.x << " / " << c.y;
  }
}

TEST(SolveCholesky, SolvesPositiveDefiniteSystems) {
  Matrix6 a{};
  a[0] = {4, 2, 0.4};
  a[1] = {2, 5, 1};
  a[2] = {0.4, 1, 3};
  const Vector6 expected = {-1, 0.5, 2};
  Vector6 b = MultiplySymmetric(a, expected, 3);
  double pivot = 0;
  int row = 0;
  int16_t status = -1;
  SolveCholesky(a, b, 3, 0.005, pivot, row, status);
  EXPECT_EQ(status, 0);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(b[i], expected[i], 1e-12) << i;
}

TEST(SolveCholesky, ReportsAPivotNotAboveTheThreshold) {
  struct Case {
    const char* what;
    int n;
    Matrix6 a;
    double pivot;
    int row;
  };
  const Case cases[] = {
      {"exactly the threshold", 1, {{{0.005}}}, 0.005, 1},
      {"singular", 2, {{{1, 1}, {1, 1}}}, 0, 2},
      {"negative third pivot", 3, {{{4, 0, 0}, {0, 1, 0}, {0, 0, -2}}}, -2, 3},
  };
  for (const Case& c : cases) {
    Vector6 b = {1, 1, 1};
    double pivot = 99;
    int row = 99;
    int16_t status = -1;
    SolveCholesky(c.a, b, c.n, 0.005, pivot, row, status);
    EXPECT_EQ(status, 80) << c.what;
    EXPECT_DOUBLE_EQ(pivot, c.pivot) << c.what;
    EXPECT_EQ(row, c.row) << c.what;
  }
}

TEST(SolveCholesky, GuardsRefuseHugeAndTinyFactors) {
  // A first row of 1e40 / 1e10: U_12 = 1e30 is refused when row 2 sums it.
  Matrix6 huge{};
  huge[0] = {1e20, 1e40};
  huge[1] = {1e40, 1e90};
  Vector6 b = {1, 1};
  double pivot = 0;
  int row = 0;
  int16_t status = -1;
  SolveCholesky(huge, b, 2, 0.005, pivot, row, status);
  EXPECT_EQ(status, 21);

  // A tiny off-diagonal entry gives a tiny U_12, also refused.
  Matrix6 tiny{};
  tiny[0] = {1, 1e-20};
  tiny[1] = {1e-20, 1};
  b = {1, 1};
  SolveCholesky(tiny, b, 2, 0.005, pivot, row, status);
  EXPECT_EQ(status, 21);

  // A tiny right-hand side over a huge pivot: the quotient guard.
  Matrix6 big_pivot{};
  big_pivot[0][0] = 1e40;
  b = {1e-20};
  SolveCholesky(big_pivot, b, 1, 0.005, pivot, row, status);
  EXPECT_EQ(status, 21);
}

}  // namespace
}  // namespace korvelan

#pragma once
// (J^T J)^-1 of a fit without forming J^T J: the rows of J are folded one by
// one into an upper-triangular R with R^T R = J^T J (Givens rotations, fixed
// 6 x 6 storage whatever the number of points); the columns of R are scaled
// to unit length and the singular values and vectors of the result found by
// one-sided Jacobi rotations. The scaled condition number decides the rank.

#include <array>

#include "fit/LinearSolvers.h"

namespace korvelan {

// Folds one row of J (row[0..m)) into R (m x m, upper triangular, starting
// from zero).
void FoldJacobianRow(Matrix6& r, Vector6 row, int m);

struct NormalInverse {
  // True when every column of J is non-zero and the smallest singular value
  // of J with unit columns is at least kNearlySingular times the largest;
  // `inverse` holds (J^T J)^-1 only then.
  bool full_rank = false;
  Matrix6 inverse{};
  Vector6 column_norm{};  // of J
  // Of J with unit columns (zero columns left out): singular values in
  // decreasing order and their right singular vectors, v[k][j] the component
  // of coefficient k in vector j; `rank` of them are above the threshold.
  Vector6 singular{};
  Matrix6 v{};
  int vectors = 0;  // how many singular values there are
  int rank = 0;
};

// Below this ratio of the smallest to the largest singular value (with unit
// columns), J^T J counts as singular: its condition number exceeds 1e16, the
// reach of double precision.
inline constexpr double kNearlySingular = 1e-8;

NormalInverse InvertNormalMatrix(const Matrix6& r, int m);

}  // namespace korvelan

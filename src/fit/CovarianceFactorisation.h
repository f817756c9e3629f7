#pragma once
// (J^T J)^-1 of a fit without forming J^T J: the rows of J are folded one by
// one into an upper-triangular R with R^T R = J^T J (Givens rotations, m x m
// storage whatever the number of points); the columns of R are scaled
// to unit length and the singular values and vectors of the result found by
// one-sided Jacobi rotations. The scaled condition number decides the rank.
// Any number m of columns.

#include <span>
#include <vector>

namespace korvelan {

// An m x m matrix of doubles, row major, zero at its creation.
class SquareMatrix {
 public:
  explicit SquareMatrix(int m = 0)
      : m_(m), cells_(static_cast<size_t>(m) * static_cast<size_t>(m), 0.0) {}
  int size() const { return m_; }
  double* operator[](int row) { return cells_.data() + static_cast<size_t>(row * m_); }
  const double* operator[](int row) const { return cells_.data() + static_cast<size_t>(row * m_); }

 private:
  int m_;
  std::vector<double> cells_;
};

// Folds one row of J (row[0..m), used as scratch) into R (m x m, upper
// triangular, starting from zero).
void FoldJacobianRow(SquareMatrix& r, std::span<double> row, int m);

// Folds `count` rows of J at once into R: column k of the rows at
// columns[k * stride ..], overwritten as scratch. Householder reflections of
// R stacked on the rows: a few multiply-adds per element along contiguous
// columns instead of a rotation and a square root per element. Columns whose
// squares would leave the range of a double go through FoldJacobianRow.
void FoldJacobianBlock(SquareMatrix& r, double* columns, size_t stride, size_t count, int m);

// Folds the rows of another R (of other rows of the same J) into r.
void FoldTriangle(SquareMatrix& r, const SquareMatrix& other, int m);

struct NormalInverse {
  // True when every column of J is non-zero and the smallest singular value
  // of J with unit columns is at least kNearlySingular times the largest;
  // `inverse` holds (J^T J)^-1 only then.
  bool full_rank = false;
  SquareMatrix inverse;
  std::vector<double> column_norm;  // of J
  // Of J with unit columns (zero columns left out): singular values in
  // decreasing order and their right singular vectors, v[k][j] the component
  // of coefficient k in vector j; `rank` of them are above the threshold.
  std::vector<double> singular;
  SquareMatrix v;
  int vectors = 0;  // how many singular values there are
  int rank = 0;
};

// Below this ratio of the smallest to the largest singular value (with unit
// columns), J^T J counts as singular: its condition number exceeds 1e16, the
// reach of double precision.
inline constexpr double kNearlySingular = 1e-8;

// How the norms of columns are taken: by hypot, term after term (the
// program's statistics page, whose figures keep their bits), or from the sum
// of squares (several times cheaper), hypot only where the squares would
// leave a double's range.
enum class NormRule : bool { kHypot, kSquares };

NormalInverse InvertNormalMatrix(const SquareMatrix& r, int m, NormRule rule = NormRule::kHypot);

}  // namespace korvelan

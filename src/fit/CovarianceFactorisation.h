#pragma once
// (J^T J)^-1 of a fit without forming J^T J: the rows of J are folded one by
// one into an upper-triangular R with R^T R = J^T J (Givens rotations, m x m
// storage whatever the number of points); the columns of R are scaled
// to unit length and the singular values and vectors of the result found by
// one-sided Jacobi rotations. The scaled condition number decides the rank.
// Any number m of columns.

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

namespace korvelan {

// An m x m matrix of doubles, row major, zero at its creation. Up to
// kInlineCells cells it lives inside the object: the statistics of a small
// fit make several of these, and a heap allocation each would cost more than
// their arithmetic.
class SquareMatrix {
 public:
  static constexpr size_t kInlineCells = 36;
  explicit SquareMatrix(int m = 0) : m_(m) {
    if (Cells(m) > kInlineCells)
      heap_.assign(Cells(m), 0.0);
    else
      std::fill_n(inline_, Cells(m), 0.0);
  }
  // Only the cells in use are copied: the inline storage is mostly idle.
  SquareMatrix(const SquareMatrix& other) : m_(other.m_), heap_(other.heap_) {
    if (heap_.empty()) std::copy_n(other.inline_, Cells(m_), inline_);
  }
  SquareMatrix(SquareMatrix&& other) noexcept : m_(other.m_), heap_(std::move(other.heap_)) {
    if (heap_.empty()) std::copy_n(other.inline_, Cells(m_), inline_);
    other.m_ = 0;
  }
  SquareMatrix& operator=(const SquareMatrix& other) {
    if (this != &other) {
      m_ = other.m_;
      heap_ = other.heap_;
      if (heap_.empty()) std::copy_n(other.inline_, Cells(m_), inline_);
    }
    return *this;
  }
  SquareMatrix& operator=(SquareMatrix&& other) noexcept {
    if (this != &other) {
      m_ = other.m_;
      heap_ = std::move(other.heap_);
      other.heap_.clear();
      if (heap_.empty()) std::copy_n(other.inline_, Cells(m_), inline_);
      other.m_ = 0;
    }
    return *this;
  }
  ~SquareMatrix() = default;
  int size() const { return m_; }
  double* operator[](int row) { return Data() + static_cast<size_t>(row * m_); }
  const double* operator[](int row) const { return Data() + static_cast<size_t>(row * m_); }

 private:
  static size_t Cells(int m) { return static_cast<size_t>(m) * static_cast<size_t>(m); }
  double* Data() { return heap_.empty() ? inline_ : heap_.data(); }
  const double* Data() const { return heap_.empty() ? inline_ : heap_.data(); }
  int m_;
  double inline_[kInlineCells];
  std::vector<double> heap_;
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
// The same into `out`, whose vectors keep their storage.
void InvertNormalMatrix(const SquareMatrix& r, int m, NormRule rule, NormalInverse& out);

}  // namespace korvelan

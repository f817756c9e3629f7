#pragma once
// One pass of the residuals over all points, block by block, gathering what
// the trust-region steps need without storing J: the sum of squares, J^T J
// and J^T r, the rounding of the sum of squares, the triangle R of the QR
// factorisation of [J r], and which columns of J move some residual beyond
// its rounding. The blocks (a fixed partition of each set's points) are
// shared by the threads; each block's figures are kept apart and added in
// block order, so that the result does not depend on the number of threads.
// Memory: a few numbers per block and a block of J per thread.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "fit/CurveResiduals.h"
#include "fit/ThreadReused.h"
#include "fit/WorkerPool.h"

namespace korvelan {

// What a pass gathers besides the sum of squares (bit flags).
enum AccumulationPart : unsigned {
  kSumOfSquaresOnly = 0,
  kNormalEquations = 1,  // J^T J, J^T r
  kRounding = 2,         // how much of the sum of squares and of r is rounding
  kTriangle = 4,         // R of [J r]
  kEffect = 8,           // per column, whether it moves some residual
};

struct Accumulated {
  double sum_of_squares = 0;
  // sum |r_i| (2|y_i| + |r_i|) and sum (2|y_i| + |r_i|)^2, y_i the weighted
  // ordinate: r_i^2 and r_i move by these times the rounding of F and y.
  double rounding = 0, residual_rounding = 0;
  std::vector<double> jtj;       // m x m, column major, both halves
  std::vector<double> jtr;       // m
  std::vector<double> triangle;  // (m+1) x (m+1) upper triangle, column major
  std::vector<char> effect;      // m
};

class BlockAccumulator {
 public:
  // Up to `threads` threads (the caller's included) share the blocks.
  BlockAccumulator(const CurveResiduals& residuals, int threads);
  ~BlockAccumulator();

  size_t columns() const { return m_; }
  size_t blocks() const { return blocks_.size(); }
  int threads() const { return pool_ ? pool_->pool().threads() : 1; }

  // A pass at the whole parameter vector `parameters`: 0, or the evaluator's
  // number at the first point (in point order) without a value, and then
  // what was gathered is meaningless. `sizes` (kEffect only): per column, the
  // size of a change of its parameter to judge its effect by.
  int16_t Run(std::span<const double> parameters, unsigned parts,
              std::span<const double> sizes = {});
  const Accumulated& result() const { return result_; }

  // The triangle of [J r] (in result()) from the J and r of the last pass
  // that had J, without evaluating again: only where one block holds every
  // point; false otherwise, or when that pass failed.
  bool TriangleOfLast();

  // The number of points per block for a problem of n points: a fixed
  // function of n, never of the threads.
  static size_t BlockPoints(size_t n);

 private:
  struct Block {
    size_t set, begin, end;
  };
  struct Scratch;
  static void RunBlock(void* self, size_t block, int thread);
  void Accumulate(size_t block, Scratch& scratch);
  void Triangle(const Block& b, Scratch& scratch, double* triangle);
  void Reduce();

  // The storage below, kept on the thread between accumulators.
  struct Kept {
    std::vector<Block> blocks;
    std::vector<int16_t> errors;
    std::vector<double> figures;
    std::vector<std::unique_ptr<Scratch>> scratch;
    Accumulated result;
  };
  ThreadReused<Kept> kept_;
  const CurveResiduals& residuals_;
  size_t m_;
  std::vector<Block> blocks_;
  // Per block: its error, and its figures at stride_ apart (sum of squares,
  // the two roundings, J^T J, J^T r, the triangle, the effects).
  std::vector<int16_t> errors_;
  std::vector<double> figures_;
  size_t stride_ = 0;
  std::vector<std::unique_ptr<Scratch>> scratch_;
  std::unique_ptr<LeasedPool> pool_;
  // What the current pass asks.
  std::span<const double> parameters_, sizes_;
  unsigned parts_ = 0;
  // The one block's J and r of the last pass with J are still in the
  // scratch (a pass by value alone writes its r elsewhere).
  bool last_kept_ = false;
  Accumulated result_;
};

}  // namespace korvelan

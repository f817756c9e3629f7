#include "fit/trust_region/BlockAccumulation.h"

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <limits>

namespace korvelan {

namespace {

// Small enough that a few thousand points make blocks for several threads,
// large enough that a block's fixed cost (a call of the model, a few dot
// products) is small beside its points; a block of J stays in the cache.
constexpr size_t kFewestBlockPoints = 256;
constexpr size_t kMostBlockPoints = 2048;
constexpr size_t kBlocksWanted = 64;

// Where each figure of a block is, m the number of columns.
struct Layout {
  size_t m;
  size_t SumOfSquares() const { return 0; }
  size_t Rounding() const { return 1; }
  size_t ResidualRounding() const { return 2; }
  size_t Jtj() const { return 3; }
  size_t Jtr() const { return Jtj() + m * m; }
  size_t Triangle() const { return Jtr() + m; }
  size_t Effect() const { return Triangle() + (m + 1) * (m + 1); }
  size_t Stride() const { return Effect() + m; }
};

// R becomes the triangle of [R; S], R and S upper triangular (S is spent):
// for each column k, the reflection that folds S's column (nonzero on rows
// 0..k only, the shape each reflection keeps) into R(k, k).
void MergeTriangles(Eigen::Map<Eigen::MatrixXd>& r, Eigen::MatrixXd& s) {
  const Eigen::Index w = r.cols();
  for (Eigen::Index k = 0; k < w; ++k) {
    const double sigma = s.col(k).head(k + 1).squaredNorm();
    if (sigma == 0) continue;
    const double alpha = r(k, k);
    const double norm = std::sqrt(alpha * alpha + sigma);
    const double beta = alpha >= 0 ? -norm : norm;
    const double v0 = alpha - beta, tau = (beta - alpha) / beta;
    // v = [1; S(0..k, k) / v0]
    s.col(k).head(k + 1) /= v0;
    for (Eigen::Index j = k + 1; j < w; ++j) {
      const double t = tau * (r(k, j) + s.col(k).head(k + 1).dot(s.col(j).head(k + 1)));
      r(k, j) -= t;
      s.col(j).head(k + 1) -= t * s.col(k).head(k + 1);
    }
    r(k, k) = beta;
  }
}

}  // namespace

struct BlockAccumulator::Scratch {
  std::vector<double> r, j, trial_r;
  std::vector<double*> columns;
  std::vector<double*> augmented_columns;  // [J r], null for a column zero on the block
  Eigen::MatrixXd merged;                  // a block's triangle, spent by the merge
};

size_t BlockAccumulator::BlockPoints(size_t n) {
  return std::clamp(n / kBlocksWanted, kFewestBlockPoints, kMostBlockPoints);
}

BlockAccumulator::BlockAccumulator(const CurveResiduals& residuals, int threads)
    : residuals_(residuals), m_(residuals.adjusted().size()) {
  blocks_ = std::move(kept_->blocks);
  errors_ = std::move(kept_->errors);
  figures_ = std::move(kept_->figures);
  scratch_ = std::move(kept_->scratch);
  result_ = std::move(kept_->result);
  blocks_.clear();
  const size_t per_block = BlockPoints(residuals.points());
  size_t largest = 0;
  for (size_t s = 0; s < residuals.sets(); ++s)
    for (size_t begin = 0; begin < residuals.SetPoints(s); begin += per_block) {
      const size_t end = std::min(residuals.SetPoints(s), begin + per_block);
      blocks_.push_back({s, begin, end});
      largest = std::max(largest, end - begin);
    }
  stride_ = Layout{m_}.Stride();
  errors_.resize(blocks_.size());
  figures_.resize(blocks_.size() * stride_);
  const size_t count = std::clamp<size_t>(static_cast<size_t>(std::max(threads, 1)), 1,
                                          std::max<size_t>(blocks_.size(), 1));
  if (count > 1) pool_ = std::make_unique<LeasedPool>(static_cast<int>(count));
  scratch_.resize(static_cast<size_t>(this->threads()));
  for (std::unique_ptr<Scratch>& scratch : scratch_) {
    if (!scratch) scratch = std::make_unique<Scratch>();
    scratch->r.resize(largest);
    scratch->trial_r.resize(largest);
    scratch->j.resize(largest * m_);
    scratch->columns.resize(m_);
    scratch->augmented_columns.resize(m_ + 1);
  }
  result_.jtj.resize(m_ * m_);
  result_.jtr.resize(m_);
  result_.triangle.resize((m_ + 1) * (m_ + 1));
  result_.effect.resize(m_);
}

BlockAccumulator::~BlockAccumulator() {
  kept_->blocks = std::move(blocks_);
  kept_->errors = std::move(errors_);
  kept_->figures = std::move(figures_);
  kept_->scratch = std::move(scratch_);
  kept_->result = std::move(result_);
}

void BlockAccumulator::RunBlock(void* self, size_t block, int thread) {
  auto* accumulator = static_cast<BlockAccumulator*>(self);
  accumulator->Accumulate(block, *accumulator->scratch_[static_cast<size_t>(thread)]);
}

int16_t BlockAccumulator::Run(std::span<const double> parameters, unsigned parts,
                              std::span<const double> sizes) {
  parameters_ = parameters;
  parts_ = parts;
  sizes_ = sizes;
  const bool with_j = (parts & (kNormalEquations | kTriangle | kEffect)) != 0;
  if (with_j) last_kept_ = false;
  if (pool_)
    pool_->pool().Run(blocks_.size(), &RunBlock, this);
  else
    for (size_t b = 0; b < blocks_.size(); ++b) Accumulate(b, *scratch_[0]);
  for (int16_t error : errors_)
    if (error != 0) return error;
  Reduce();
  if (with_j && blocks_.size() == 1 && (parts & kTriangle) == 0) last_kept_ = true;
  return 0;
}

bool BlockAccumulator::TriangleOfLast() {
  if (!last_kept_) return false;
  Triangle(blocks_[0], *scratch_[0], result_.triangle.data());
  last_kept_ = false;  // the block's J is spent
  return true;
}

// R of [J r] of one block by modified Gram-Schmidt, in place over the
// block's columns (they are spent): on the augmented matrix it gives the
// least-squares step as accurately as Householder's reflections (Bjorck),
// by dot products and sums along contiguous columns. A column of J that
// is zero on the block (a parameter of another set) has a zero row.
void BlockAccumulator::Triangle(const Block& b, Scratch& scratch, double* out) {
  using Column = Eigen::Map<Eigen::VectorXd>;
  const std::vector<size_t>& columns = residuals_.SetColumns(b.set);
  const auto rows = static_cast<Eigen::Index>(b.end - b.begin);
  const size_t width = m_ + 1;
  std::fill(scratch.augmented_columns.begin(), scratch.augmented_columns.end(), nullptr);
  for (size_t a = 0; a < columns.size(); ++a)
    scratch.augmented_columns[columns[a]] = scratch.columns[a];
  scratch.augmented_columns[m_] = scratch.r.data();
  Eigen::Map<Eigen::MatrixXd> triangle(out, static_cast<Eigen::Index>(width),
                                       static_cast<Eigen::Index>(width));
  triangle.setZero();
  for (size_t k = 0; k < width; ++k) {
    if (scratch.augmented_columns[k] == nullptr) continue;
    Column q(scratch.augmented_columns[k], rows);
    const double norm = q.norm();
    const auto kk = static_cast<Eigen::Index>(k);
    triangle(kk, kk) = norm;
    if (norm == 0) continue;
    q /= norm;
    for (size_t j = k + 1; j < width; ++j) {
      if (scratch.augmented_columns[j] == nullptr) continue;
      Column v(scratch.augmented_columns[j], rows);
      const double d = q.dot(v);
      triangle(kk, static_cast<Eigen::Index>(j)) = d;
      v -= d * q;
    }
  }
}

void BlockAccumulator::Accumulate(size_t block, Scratch& scratch) {
  using Vector = Eigen::Map<const Eigen::VectorXd>;
  const Block& b = blocks_[block];
  const Layout at{m_};
  double* f = figures_.data() + block * stride_;
  const size_t n = b.end - b.begin;
  const std::vector<size_t>& columns = residuals_.SetColumns(b.set);
  const size_t c = columns.size();
  const bool with_j = (parts_ & (kNormalEquations | kTriangle | kEffect)) != 0;
  // Each column of the block's J right after the one before: the model
  // writes its partials there itself.
  for (size_t k = 0; k < c; ++k) scratch.columns[k] = scratch.j.data() + k * n;
  double* r = with_j ? scratch.r.data() : scratch.trial_r.data();
  errors_[block] = residuals_.Evaluate(
      parameters_, b.set, b.begin, b.end, r,
      with_j ? std::span<double* const>(scratch.columns.data(), c) : std::span<double* const>());
  if (errors_[block] != 0) return;
  const Vector rv(r, static_cast<Eigen::Index>(n));
  f[at.SumOfSquares()] = rv.squaredNorm();
  const auto column = [&](size_t k) { return Vector(scratch.columns[k], rv.size()); };

  // The weighted ordinates |y_i / s_i|, for the roundings.
  const FitPoints& points = residuals_.SetData(b.set);
  const auto scaled = [&](size_t i) {
    return points.sigma.empty() ? std::abs(points.y[b.begin + i])
                                : std::abs(points.y[b.begin + i] / points.sigma[b.begin + i]);
  };
  if ((parts_ & kRounding) != 0) {
    // One sweep for both sums: 2|y_i| + |r_i| once per point.
    double rounding = 0, residual_rounding = 0;
    for (size_t i = 0; i < n; ++i) {
      const double ri = std::abs(r[i]), t = 2 * scaled(i) + ri;
      rounding += ri * t;
      residual_rounding += t * t;
    }
    f[at.Rounding()] = rounding;
    f[at.ResidualRounding()] = residual_rounding;
  }
  if ((parts_ & kNormalEquations) != 0) {
    double* jtj = f + at.Jtj();
    double* jtr = f + at.Jtr();
    std::fill(jtj, jtj + m_ * m_, 0.0);
    std::fill(jtr, jtr + m_, 0.0);
    for (size_t a = 0; a < c; ++a) {
      const Vector ca = column(a);
      jtr[columns[a]] = ca.dot(rv);
      for (size_t k = 0; k <= a; ++k) {
        const double v = ca.dot(column(k));
        jtj[columns[a] + columns[k] * m_] = v;
        jtj[columns[k] + columns[a] * m_] = v;
      }
    }
  }
  if ((parts_ & kEffect) != 0) {
    double* effect = f + at.Effect();
    std::fill(effect, effect + m_, 0.0);
    const double eps = std::numeric_limits<double>::epsilon();
    for (size_t a = 0; a < c; ++a) {
      const double* partial = scratch.columns[a];
      const double size = sizes_[columns[a]];
      bool moves = false;
      for (size_t i = 0; i < n && !moves; ++i)
        moves =
            partial[i] != 0 && std::abs(partial[i]) * size > eps * (2 * scaled(i) + std::abs(r[i]));
      effect[columns[a]] = moves ? 1 : 0;
    }
  }
  // Last: it spends the block's J and r.
  if ((parts_ & kTriangle) != 0) Triangle(b, scratch, f + at.Triangle());
}

void BlockAccumulator::Reduce() {
  const Layout at{m_};
  Accumulated& out = result_;
  out.sum_of_squares = out.rounding = out.residual_rounding = 0;
  std::fill(out.jtj.begin(), out.jtj.end(), 0.0);
  std::fill(out.jtr.begin(), out.jtr.end(), 0.0);
  std::fill(out.effect.begin(), out.effect.end(), 0);
  const auto width = static_cast<Eigen::Index>(m_ + 1);
  Eigen::Map<Eigen::MatrixXd> triangle(out.triangle.data(), width, width);
  triangle.setZero();
  Scratch& merge = *scratch_[0];
  for (size_t b = 0; b < blocks_.size(); ++b) {
    const double* f = figures_.data() + b * stride_;
    out.sum_of_squares += f[at.SumOfSquares()];
    if ((parts_ & kRounding) != 0) {
      out.rounding += f[at.Rounding()];
      out.residual_rounding += f[at.ResidualRounding()];
    }
    if ((parts_ & kNormalEquations) != 0) {
      for (size_t k = 0; k < m_ * m_; ++k) out.jtj[k] += f[at.Jtj() + k];
      for (size_t k = 0; k < m_; ++k) out.jtr[k] += f[at.Jtr() + k];
    }
    if ((parts_ & kEffect) != 0)
      for (size_t k = 0; k < m_; ++k)
        if (f[at.Effect() + k] != 0) out.effect[k] = 1;
    if ((parts_ & kTriangle) != 0) {
      const Eigen::Map<const Eigen::MatrixXd> next(f + at.Triangle(), width, width);
      if (b == 0) {
        triangle = next;
        continue;
      }
      // R of [R; R_b]: the triangle of all blocks so far and this one's.
      merge.merged = next;
      MergeTriangles(triangle, merge.merged);
    }
  }
}

}  // namespace korvelan

#include "fit/FitStatistics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string_view>

#include "fit/ChunkedRun.h"
#include "fit/CovarianceFactorisation.h"
#include "fit/CurveResiduals.h"
#include "fit/CurveSlope.h"
#include "formula/Evaluator.h"
#include "platform/Cp437.h"

namespace korvelan {

namespace {

using namespace statstatus;

// A component of a null vector at least this fraction of its largest one
// names its coefficient as concerned.
constexpr double kConcernedShare = 0.1;
// Points are evaluated this many at a time.
constexpr size_t kBlock = 256;

std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.7g", v);
  return text;
}

using NameOf = std::function<std::string(size_t)>;

// "A", "A et B", "A, B et C".
std::string Names(const std::vector<size_t>& coefficients, const NameOf& name) {
  std::string out;
  for (size_t i = 0; i < coefficients.size(); ++i) {
    if (i > 0) out += i + 1 == coefficients.size() ? " et " : ", ";
    out += name(coefficients[i]);
  }
  return out;
}

class Report {
 public:
  explicit Report(FitStatistics& s) : s_(s) {}
  void Problem(FitStatus status, std::string message) {
    if (s_.status == kComplete) s_.status = status;
    s_.messages.push_back(std::move(message));
  }

 private:
  FitStatistics& s_;
};

// The weight is tested as well as sigma, because squaring can leave the range of a double: sigma =
// 1e-200 squares to 0 and gives an infinite weight, and sigma = 1e200 gives a weight of 0. A NaN
// fails too.
bool ValidSigma(double sigma) {
  const double w = 1 / (sigma * sigma);
  return std::isfinite(sigma) && sigma > 0 && std::isfinite(w) && w > 0;
}

// Converted once, at namespace scope: clang 14 crashes on some converted
// literals inside these functions.
constexpr std::string_view kNoDerivativeText = "La dérivée de F par rapport à "_cp;
constexpr std::string_view kNoDerivativeAtText = " n'existe pas en x = "_cp;
constexpr std::string_view kNoValueText = "F ne peut être calculée en x = "_cp;
constexpr std::string_view kSigmaText = "L'écart-type du point "_cp;
constexpr std::string_view kNotPositiveText = " n'est pas un nombre positif"_cp;

// Why F or a derivative has no value at x: which coefficients' derivative
// fails (`concerned`), or the evaluator's message.
std::string EvaluationMessage(double x, int16_t error, const std::vector<size_t>& concerned,
                              const NameOf& name) {
  if (error == kDerivativeUndefined) {
    std::string out(kNoDerivativeText);
    out += Names(concerned, name);
    out += kNoDerivativeAtText;
    out += Number(x);
    return out;
  }
  std::string out(kNoValueText);
  out += Number(x);
  out += " (erreur ";
  out += std::to_string(error);
  out += ")";
  const std::string text = RuntimeErrorText(error);
  if (!text.empty()) out += " : " + text;
  return out;
}

// A block of points as the figures take them: the ordinate, F, the weight
// of y - F in the sums, the weight of the row of J, what adds to the sum of
// squares (the shift's own term with errors in x), and the columns of J
// (dF/dp of each adjusted parameter, kBlock apart; 0 where the point's set
// does not depend on the parameter).
struct PointBlock {
  void Columns(int m) { columns.resize(static_cast<size_t>(m) * kBlock); }
  size_t count = 0;
  std::array<double, kBlock> y, f, w, row_weight, extra;
  std::vector<double> columns;
  double* Column(size_t j) { return columns.data() + j * kBlock; }
};

// Where the points come from, set by set, in order.
class PointSource {
 public:
  virtual ~PointSource() = default;
  virtual size_t Sets() const = 0;
  virtual size_t SetPoints(size_t set) const = 0;
  virtual const FitPoints& SetData(size_t set) const = 0;
  // Points begin..begin+count-1 (count at most kBlock) of the set into
  // `block`; false with the failure's message at the first point where F
  // or a derivative has no value.
  virtual bool Fill(size_t set, size_t begin, size_t count, PointBlock& block,
                    std::string& failure) const = 0;
  // Fill may run on several threads at once.
  virtual bool Parallel() const { return false; }
  // The rows are folded one by one, as the program's statistics page has
  // always folded them (its figures keep their bits).
  virtual bool RowByRow() const { return false; }
};

// What the figures need besides the points.
struct Layout {
  int16_t count = 0;
  std::vector<double> values;    // [0..count)
  std::vector<size_t> adjusted;  // indices in [0..count), increasing
  bool absolute = false;
  double reported_distance = 0;
  NameOf name;
  int threads = 0;
};

// Sums over the points of one set.
struct Sums {
  double rss = 0;         // weighted
  double plain_rss = 0;   // unweighted, for the distance
  double squared_y = 0;   // sum y^2
  double weight = 0;      // sum w
  double weighted_y = 0;  // sum w y
  double spread = 0;      // sum w (y - mean y)^2, the set's mean
};

// Points are split into chunks of this many (over every set, in order),
// each folded into an R of its own and reduced in chunk order: the same
// figures on any number of threads. A problem within one chunk is folded in
// one sweep, point after point.
constexpr size_t kChunk = 16 * kBlock;
// Below this many points, threads cost more than they save.
constexpr size_t kParallelPoints = 2 * kChunk;

struct Segment {
  size_t set = 0, begin = 0, end = 0;
};

// One chunk's share of the figures.
struct ChunkFigures {
  std::vector<Segment> segments;
  std::vector<Sums> sums;  // per segment
  SquareMatrix r;
  std::vector<double> gradient;  // J^T e, e the weighted residuals F - y
  double squares = 0;            // e^T e
  double largest_ordinate = 0;   // max |y| sqrt(w)
  bool failed = false;
  std::string failure;
};

// The chunks into `chunks`, whose storage is reused from call to call.
void SplitIntoChunks(const PointSource& source, int m, std::vector<ChunkFigures>& chunks) {
  // Rows folded one by one stay in one sweep, whatever their number.
  const size_t chunk_points = source.RowByRow() ? std::numeric_limits<size_t>::max() : kChunk;
  size_t used = 0;
  size_t room = 0;
  for (size_t set = 0; set < source.Sets(); ++set) {
    const size_t n = source.SetPoints(set);
    for (size_t begin = 0; begin < n;) {
      if (room == 0) {
        if (used == chunks.size()) chunks.emplace_back();
        ChunkFigures& chunk = chunks[used++];
        chunk.segments.clear();
        chunk.sums.clear();
        chunk.r = SquareMatrix(m);
        chunk.gradient.assign(static_cast<size_t>(m), 0.0);
        chunk.squares = chunk.largest_ordinate = 0;
        chunk.failed = false;
        chunk.failure.clear();
        room = chunk_points;
      }
      const size_t end = n - begin <= room ? n : begin + room;
      chunks[used - 1].segments.push_back({set, begin, end});
      chunks[used - 1].sums.emplace_back();
      room -= end - begin;
      begin = end;
    }
  }
  chunks.resize(used);
}

void SumBlock(PointBlock& b, int m, bool row_by_row, Sums& sums, ChunkFigures& chunk) {
  for (size_t k = 0; k < b.count; ++k) {
    const double residual = b.y[k] - b.f[k];
    sums.rss += b.w[k] * residual * residual + b.extra[k];
    sums.plain_rss += residual * residual;
    sums.squared_y += b.y[k] * b.y[k];
    sums.weight += b.w[k];
    sums.weighted_y += b.w[k] * b.y[k];
  }
  const size_t columns = static_cast<size_t>(m);
  if (row_by_row) {
    std::array<double, kMaxCoefficients> row{};
    std::vector<double> wide_row;
    std::span<double> into(row.data(), columns);
    if (columns > row.size()) {
      wide_row.resize(columns);
      into = wide_row;
    }
    for (size_t k = 0; k < b.count; ++k) {
      const double root_w = std::sqrt(b.row_weight[k]);
      for (size_t j = 0; j < columns; ++j) into[j] = b.Column(j)[k] * root_w;
      FoldJacobianRow(chunk.r, into, m);
    }
    return;
  }
  std::array<double, kBlock> root_w, e;
  // Unweighted points (weights of 1) are the common case: their square
  // roots, exactly 1, are not taken.
  const auto root_of = [](double w) { return w == 1 ? 1.0 : std::sqrt(w); };
  for (size_t k = 0; k < b.count; ++k) {
    root_w[k] = root_of(b.row_weight[k]);
    const double root = root_of(b.w[k]);
    e[k] = (b.f[k] - b.y[k]) * root;
    chunk.squares += e[k] * e[k];
    chunk.largest_ordinate = std::max(chunk.largest_ordinate, std::fabs(b.y[k]) * root);
  }
  for (size_t j = 0; j < columns; ++j) {
    double* column = b.Column(j);
    double g = 0;
    for (size_t k = 0; k < b.count; ++k) {
      column[k] *= root_w[k];
      g += column[k] * e[k];
    }
    chunk.gradient[j] += g;
  }
  FoldJacobianBlock(chunk.r, b.columns.data(), kBlock, b.count, m);
}

void FoldChunk(const PointSource& source, int m, ChunkFigures& chunk) {
  // One per thread, kept from call to call.
  thread_local PointBlock block;
  block.Columns(m);
  for (size_t s = 0; s < chunk.segments.size(); ++s) {
    const Segment& segment = chunk.segments[s];
    for (size_t begin = segment.begin; begin < segment.end; begin += kBlock) {
      block.count = std::min(kBlock, segment.end - begin);
      if (!source.Fill(segment.set, begin, block.count, block, chunk.failure)) {
        chunk.failed = true;
        return;
      }
      SumBlock(block, m, source.RowByRow(), chunk.sums[s], chunk);
    }
  }
}

// Each set's spread about its own mean, chunk by chunk.
void SpreadChunk(const PointSource& source, const std::vector<double>& means, ChunkFigures& chunk) {
  for (size_t s = 0; s < chunk.segments.size(); ++s) {
    const Segment& segment = chunk.segments[s];
    const FitPoints& data = source.SetData(segment.set);
    const double mean_y = means[segment.set];
    double spread = 0;
    for (size_t i = segment.begin; i < segment.end; ++i) {
      const double w = data.sigma.empty() ? 1 : 1 / (data.sigma[i] * data.sigma[i]);
      const double d = data.y[i] - mean_y;
      spread += w * d * d;
    }
    chunk.sums[s].spread = spread;
  }
}

void Accumulate(const Sums& from, Sums& into) {
  into.rss += from.rss;
  into.plain_rss += from.plain_rss;
  into.squared_y += from.squared_y;
  into.weight += from.weight;
  into.weighted_y += from.weighted_y;
  into.spread += from.spread;
}

// The coefficients that a (nearly) singular J^T J leaves undetermined: those
// that take a real share of a singular vector below the threshold.
std::vector<size_t> UndeterminedCoefficients(const NormalInverse& inverse,
                                             const std::vector<size_t>& adjusted) {
  const int m = static_cast<int>(adjusted.size());
  std::vector<size_t> concerned;
  for (int j = inverse.rank; j < inverse.vectors; ++j) {
    double largest = 0;
    for (int k = 0; k < m; ++k) largest = std::max(largest, std::fabs(inverse.v[k][j]));
    for (int k = 0; k < m; ++k)
      if (std::fabs(inverse.v[k][j]) >= kConcernedShare * largest &&
          std::find(concerned.begin(), concerned.end(), adjusted[static_cast<size_t>(k)]) ==
              concerned.end())
        concerned.push_back(adjusted[static_cast<size_t>(k)]);
  }
  std::sort(concerned.begin(), concerned.end());
  return concerned;
}

// Standard errors, percentages, covariance and correlations from
// (J^T W J)^-1.
void CoefficientErrors(const NormalInverse& inverse, double scale,
                       const std::vector<size_t>& adjusted, FitStatistics& s) {
  const int m = static_cast<int>(adjusted.size());
  for (int k = 0; k < m; ++k) {
    const size_t ak = adjusted[static_cast<size_t>(k)];
    CoefficientStatistics& c = s.coefficient[ak];
    c.has_error = true;
    c.standard_error = std::sqrt(inverse.inverse[k][k] * scale);
    c.has_percent = c.value != 0;
    if (c.has_percent) c.percent = 100 * c.standard_error / std::fabs(c.value);
    for (int l = 0; l < m; ++l) {
      const size_t al = adjusted[static_cast<size_t>(l)];
      const double rho =
          inverse.inverse[k][l] / std::sqrt(inverse.inverse[k][k] * inverse.inverse[l][l]);
      s.correlation[ak][al] = std::clamp(rho, -1.0, 1.0);
      s.covariance[ak][al] = inverse.inverse[k][l] * scale;
    }
  }
  s.has_correlation = true;
}

void ClearMatrix(std::vector<std::vector<double>>& matrix) {
  for (auto& row : matrix) std::fill(row.begin(), row.end(), 0.0);
}

// No figure that is not finite leaves: such a figure is withdrawn with a
// message.
void Seal(FitStatistics& s, Report& report) {
  bool overflow = false;
  auto check = [&](bool& has, double& v) {
    if (has && !std::isfinite(v)) {
      has = false;
      overflow = true;
    }
    if (!has) v = 0;
  };
  check(s.has_rss, s.rss);
  check(s.has_ndf_figures, s.residual_sd);
  check(s.has_ndf_figures, s.reduced_chi2);
  check(s.has_r_squared, s.r_squared);
  check(s.has_distance, s.distance);
  for (SetStatistics& set : s.sets) {
    check(set.has_rss, set.rss);
    check(set.has_r_squared, set.r_squared);
  }
  if (!std::isfinite(s.reported_distance)) {
    s.reported_distance = 0;
    overflow = true;
  }
  bool errors_finite = true;
  const size_t count = static_cast<size_t>(s.count);
  for (size_t k = 0; k < count; ++k) {
    CoefficientStatistics& c = s.coefficient[k];
    if (!std::isfinite(c.value)) c.value = 0;
    if (c.has_error && !std::isfinite(c.standard_error)) errors_finite = false;
    if (c.has_percent && !std::isfinite(c.percent)) c.has_percent = false;
    if (!c.has_percent) c.percent = 0;
    for (size_t l = 0; l < count; ++l)
      if (!std::isfinite(s.correlation[k][l]) || !std::isfinite(s.covariance[k][l]))
        errors_finite = false;
  }
  if (!errors_finite) {
    overflow = true;
    s.has_correlation = false;
    ClearMatrix(s.correlation);
    ClearMatrix(s.covariance);
    for (size_t k = 0; k < count; ++k) {
      s.coefficient[k].has_error = s.coefficient[k].has_percent = false;
      s.coefficient[k].standard_error = s.coefficient[k].percent = 0;
    }
  }
  if (overflow)
    report.Problem(kOverflow, std::string("Dépassement de capacité dans les statistiques"_cp));
}

// A set's figures from its sums.
void SetFigures(const Sums& sums, SetStatistics& set) {
  set.has_rss = true;
  set.rss = sums.rss;
  set.has_r_squared = sums.spread > 0;
  if (set.has_r_squared) set.r_squared = 1 - sums.rss / sums.spread;
}

// R of every chunk folded into the first, in chunk order.
SquareMatrix ReducedTriangle(std::vector<ChunkFigures>& chunks, int m) {
  if (chunks.empty()) return SquareMatrix(m);
  SquareMatrix r = std::move(chunks.front().r);
  for (size_t c = 1; c < chunks.size(); ++c) FoldTriangle(r, chunks[c].r, m);
  return r;
}

// `s` made as a new FitStatistics, its vectors keeping their storage: a
// caller that computes figures row after row allocates them once.
void ResetKeepingStorage(FitStatistics& s) {
  std::vector<CoefficientStatistics> coefficient = std::move(s.coefficient);
  std::vector<std::vector<double>> correlation = std::move(s.correlation);
  std::vector<std::vector<double>> covariance = std::move(s.covariance);
  std::vector<SetStatistics> sets = std::move(s.sets);
  std::vector<size_t> columns = std::move(s.jacobian.columns);
  std::vector<double> gradient = std::move(s.jacobian.gradient);
  std::vector<double> parameters = std::move(s.jacobian.parameters);
  std::vector<StatisticsJacobian::SetIdentity> identities = std::move(s.jacobian.sets);
  NormalInverse inverse = std::move(s.jacobian.inverse);
  s = FitStatistics();
  coefficient.clear();
  s.coefficient = std::move(coefficient);
  s.correlation = std::move(correlation);
  s.covariance = std::move(covariance);
  sets.clear();
  s.sets = std::move(sets);
  columns.clear();
  s.jacobian.columns = std::move(columns);
  gradient.clear();
  s.jacobian.gradient = std::move(gradient);
  parameters.clear();
  s.jacobian.parameters = std::move(parameters);
  identities.clear();
  s.jacobian.sets = std::move(identities);
  inverse.column_norm.clear();
  inverse.singular.clear();
  s.jacobian.inverse.column_norm = std::move(inverse.column_norm);
  s.jacobian.inverse.singular = std::move(inverse.singular);
}

void Statistics(const PointSource& source, const Layout& layout, FitStatistics& s) {
  const size_t count = static_cast<size_t>(layout.count);
  Report report(s);
  s.count = layout.count;
  s.coefficient.assign(count, CoefficientStatistics{});
  for (auto* matrix : {&s.correlation, &s.covariance}) {
    matrix->resize(count);
    for (std::vector<double>& row : *matrix) row.assign(count, 0.0);
  }
  for (size_t k = 0; k < count; ++k) s.coefficient[k].value = layout.values[k];
  const std::vector<size_t>& adjusted = layout.adjusted;
  const int m = static_cast<int>(adjusted.size());
  for (size_t j : adjusted) s.coefficient[j].adjusted = true;
  for (size_t set = 0; set < source.Sets(); ++set) {
    s.points += static_cast<int>(source.SetPoints(set));
    s.weighted |= !source.SetData(set).sigma.empty();
  }
  s.adjusted = m;
  s.ndf = s.points - m;
  s.reported_distance = layout.reported_distance;
  s.sets.resize(source.Sets());

  if (s.points == 0) {
    report.Problem(kNoPoint, std::string("Aucun point : pas de statistiques"_cp));
    return;
  }
  for (size_t set = 0; set < source.Sets(); ++set) {
    const FitPoints& data = source.SetData(set);
    s.sets[set].points = static_cast<int>(source.SetPoints(set));
    if (data.sigma.empty()) continue;
    for (size_t i = 0; i < source.SetPoints(set); ++i) {
      if (i < data.sigma.size() && ValidSigma(data.sigma[i])) continue;
      std::string where = std::to_string(i + 1);
      if (source.Sets() > 1) where += " du jeu " + std::to_string(set + 1);
      report.Problem(kInvalidSigma,
                     std::string(kSigmaText) + where + std::string(kNotPositiveText));
      return;
    }
  }
  // Scratch kept per thread from call to call (Statistics never nests),
  // named by references: a lambda run on a worker would otherwise reach
  // the worker's own thread_local, not this caller's.
  thread_local std::vector<ChunkFigures> chunk_scratch;
  thread_local std::vector<Sums> sums_scratch;
  thread_local std::vector<double> means_scratch;
  std::vector<ChunkFigures>& chunks = chunk_scratch;
  std::vector<Sums>& set_sums = sums_scratch;
  std::vector<double>& means = means_scratch;
  SplitIntoChunks(source, m, chunks);
  const int threads =
      source.Parallel() && static_cast<size_t>(s.points) >= kParallelPoints ? layout.threads : 1;
  RunChunks(chunks.size(), threads, [&](size_t c) { FoldChunk(source, m, chunks[c]); });
  for (const ChunkFigures& chunk : chunks)
    if (chunk.failed) {
      report.Problem(kEvaluationFailed, chunk.failure);
      return;
    }
  set_sums.assign(source.Sets(), Sums{});
  for (const ChunkFigures& chunk : chunks)
    for (size_t k = 0; k < chunk.segments.size(); ++k)
      Accumulate(chunk.sums[k], set_sums[chunk.segments[k].set]);
  means.resize(source.Sets());
  for (size_t set = 0; set < source.Sets(); ++set)
    means[set] = set_sums[set].weighted_y / set_sums[set].weight;
  RunChunks(chunks.size(), threads, [&](size_t c) { SpreadChunk(source, means, chunks[c]); });
  for (Sums& sums : set_sums) sums.spread = 0;
  for (const ChunkFigures& chunk : chunks)
    for (size_t k = 0; k < chunk.segments.size(); ++k)
      set_sums[chunk.segments[k].set].spread += chunk.sums[k].spread;
  Sums total;
  double spread = 0;  // over every set, each about its own mean
  for (size_t set = 0; set < source.Sets(); ++set) {
    const Sums& sums = set_sums[set];
    SetFigures(sums, s.sets[set]);
    spread += sums.spread;
    total.rss += sums.rss;
    total.plain_rss += sums.plain_rss;
    total.squared_y += sums.squared_y;
  }
  StatisticsJacobian& jacobian = s.jacobian;
  jacobian.columns = adjusted;
  jacobian.gradient.assign(adjusted.size(), 0.0);
  for (const ChunkFigures& chunk : chunks) {
    for (size_t j = 0; j < adjusted.size(); ++j) jacobian.gradient[j] += chunk.gradient[j];
    jacobian.largest_ordinate = std::max(jacobian.largest_ordinate, chunk.largest_ordinate);
    jacobian.residual_norm += chunk.squares;
  }
  jacobian.residual_norm = std::sqrt(jacobian.residual_norm);
  SquareMatrix r = ReducedTriangle(chunks, m);

  s.has_rss = true;
  s.rss = total.rss;
  s.has_distance = total.squared_y > 0;
  if (s.has_distance) s.distance = std::sqrt(total.plain_rss / total.squared_y);
  s.has_r_squared = spread > 0;
  if (s.has_r_squared) s.r_squared = 1 - s.rss / spread;
  if (!s.has_r_squared)
    report.Problem(kComplete, std::string("Toutes les ordonnées sont égales : pas de R²"_cp));
  s.has_ndf_figures = s.ndf > 0;
  if (s.has_ndf_figures) {
    s.reduced_chi2 = s.rss / s.ndf;
    s.residual_sd = std::sqrt(s.reduced_chi2);
  }

  if (m == 0) {
    report.Problem(kNothingAdjusted,
                   std::string("Aucun coefficient ajusté : ni écart-type ni corrélation"_cp));
  } else {
    InvertNormalMatrix(r, m, source.RowByRow() ? NormRule::kHypot : NormRule::kSquares,
                       jacobian.inverse);
    const NormalInverse& inverse = jacobian.inverse;
    std::vector<size_t> no_effect;
    for (int k = 0; k < m; ++k)
      if (inverse.column_norm[static_cast<size_t>(k)] == 0)
        no_effect.push_back(adjusted[static_cast<size_t>(k)]);
    if (no_effect.size() == 1)
      report.Problem(kNoEffect, layout.name(no_effect[0]) +
                                    std::string(" n'a aucun effet sur F (dérivée nulle en chaque "
                                                "point)"_cp));
    if (no_effect.size() > 1)
      report.Problem(kNoEffect, std::string("Les coefficients "_cp) +
                                    Names(no_effect, layout.name) +
                                    std::string(" n'ont aucun effet sur F (dérivées nulles)"_cp));
    const std::vector<size_t> undetermined = UndeterminedCoefficients(inverse, adjusted);
    if (!undetermined.empty())
      report.Problem(kSingular,
                     std::string("Équations normales singulières ou presque : "_cp) +
                         Names(undetermined, layout.name) +
                         std::string(undetermined.size() == 1 ? " n'est pas déterminé"_cp
                                                              : " ne sont pas déterminés "
                                                                "séparément"_cp));
    const bool absolute = layout.absolute;
    if (s.ndf <= 0)
      report.Problem(kNoDegreesOfFreedom,
                     std::string("Aucun degré de liberté ("_cp) + std::to_string(s.points) +
                         std::string(" points, "_cp) + std::to_string(m) +
                         std::string(" coefficients ajustés) : pas d'écart-type résiduel"_cp));
    if (inverse.full_rank && (s.ndf > 0 || absolute)) {
      s.scaled = !absolute;
      CoefficientErrors(inverse, absolute ? 1 : s.reduced_chi2, adjusted, s);
    }
  }
  jacobian.r = std::move(r);
  jacobian.available = !source.RowByRow();
  Seal(s, report);
}

// The program's formula on its points (one set), with the exact partials
// of `jacobian`.
class ProgramSource : public PointSource {
 public:
  ProgramSource(const FitPoints& data, const CoefficientBlock& coefficients,
                const AdjustedSet& adjusted, const JacobianSource& jacobian)
      : data_(data), coefficients_(coefficients), adjusted_(adjusted), jacobian_(jacobian) {}
  size_t Sets() const override { return 1; }
  size_t SetPoints(size_t) const override { return data_.size(); }
  const FitPoints& SetData(size_t) const override { return data_; }
  bool RowByRow() const override { return true; }
  bool Fill(size_t, size_t begin, size_t count, PointBlock& block,
            std::string& failure) const override {
    const int m = adjusted_.m;
    std::array<double, kBlock> values;
    std::array<std::array<double, kBlock>, kMaxCoefficients> partials;
    PartialColumns columns;
    for (int j = 0; j < m; ++j)
      columns.column[FormulaPartial(adjusted_[j])] = partials[adjusted_[j]].data();
    size_t first_error = count;
    int16_t error = 0;
    jacobian_.GradientColumn(data_.x.subspan(begin, count), coefficients_.data(), columns, values,
                             first_error, error);
    if (first_error < count) {
      const double x = data_.x[begin + first_error];
      failure = EvaluationMessage(x, error, Concerned(x),
                                  [](size_t c) { return std::string(1, CoefficientLetter(c)); });
      return false;
    }
    for (size_t k = 0; k < count; ++k) {
      const size_t i = begin + k;
      for (int j = 0; j < m; ++j)
        block.Column(static_cast<size_t>(j))[k] = partials[adjusted_[j]][k];
      block.y[k] = data_.y[i];
      block.f[k] = values[k];
      block.w[k] = data_.sigma.empty() ? 1 : 1 / (data_.sigma[i] * data_.sigma[i]);
      block.row_weight[k] = block.w[k];
      block.extra[k] = 0;
    }
    return true;
  }

 private:
  // The adjusted coefficients whose derivative has no value at x.
  std::vector<size_t> Concerned(double x) const {
    std::vector<size_t> concerned;
    for (int j = 0; j < adjusted_.m; ++j) {
      int16_t e = 0;
      jacobian_.Gradient(x, coefficients_.data(),
                         CoefficientPartial(static_cast<int>(FormulaPartial(adjusted_[j]))), e);
      if (e == kDerivativeUndefined) concerned.push_back(adjusted_[j]);
    }
    return concerned;
  }

  const FitPoints& data_;
  const CoefficientBlock& coefficients_;
  const AdjustedSet& adjusted_;
  const JacobianSource& jacobian_;
};

// A CurveModel on every set of a CurveFitProblem; with `shifts`, the fit
// with errors in x of its one set.
class CurveSource : public PointSource {
 public:
  CurveSource(const CurveFitProblem& problem, std::span<const double> parameters,
              const std::vector<size_t>& adjusted, const NameOf& name)
      : problem_(problem),
        residuals_(problem, adjusted, parameters.size()),
        parameters_(parameters),
        name_(name) {}
  bool valid() const { return residuals_.valid(); }
  void WithErrorsInX(std::span<const double> sigma_x, std::span<const double> shifts) {
    sigma_x_ = sigma_x;
    shifts_ = shifts;
    errors_in_x_ = true;
    // The one set's step for dF/dx, taken once over all its points.
    if (residuals_.sets() == 1)
      slope_step_ = SlopeStep(residuals_.SetData(0).x.first(residuals_.SetPoints(0)));
  }
  size_t Sets() const override { return residuals_.sets(); }
  size_t SetPoints(size_t set) const override { return residuals_.SetPoints(set); }
  const FitPoints& SetData(size_t set) const override { return residuals_.SetData(set); }
  bool Parallel() const override { return true; }
  bool Fill(size_t set, size_t begin, size_t count, PointBlock& block,
            std::string& failure) const override {
    const size_t m = residuals_.adjusted().size();
    const std::vector<size_t>& set_columns = residuals_.SetColumns(set);
    const FitPoints& data = residuals_.SetData(set);
    if (set_columns.size() < m) std::fill(block.columns.begin(), block.columns.end(), 0.0);
    if (!errors_in_x_) {
      // Straight into the block's columns where the set depends on every
      // adjusted parameter.
      std::array<double*, kMaxCoefficients> fixed_columns;
      std::vector<double*> wide_columns;
      std::span<double*> columns(fixed_columns.data(),
                                 std::min(set_columns.size(), fixed_columns.size()));
      if (set_columns.size() > fixed_columns.size()) {
        wide_columns.resize(set_columns.size());
        columns = wide_columns;
      }
      for (size_t c = 0; c < set_columns.size(); ++c) columns[c] = block.Column(set_columns[c]);
      if (residuals_.EvaluateModel(parameters_, set, begin, begin + count, block.f.data(),
                                   columns) != 0)
        return Failure(set, begin, begin + count, failure);
      for (size_t k = 0; k < count; ++k) {
        const size_t i = begin + k;
        block.y[k] = data.y[i];
        block.w[k] = data.sigma.empty() ? 1 : 1 / (data.sigma[i] * data.sigma[i]);
        block.row_weight[k] = block.w[k];
        block.extra[k] = 0;
      }
      return true;
    }
    const double h = slope_step_;
    const std::vector<size_t> map = CoefficientMap(problem_, set);
    std::vector<double> local(map.size()), row(m);
    for (size_t c = 0; c < map.size(); ++c) local[c] = parameters_[map[c]];
    for (size_t k = 0; k < count; ++k) {
      const size_t i = begin + k;
      block.y[k] = data.y[i];
      block.w[k] = data.sigma.empty() ? 1 : 1 / (data.sigma[i] * data.sigma[i]);
      const double u = data.x[i] + shifts_[i];
      double slope = 0;
      // The one set's map is the identity: its adjusted coefficients are
      // the columns.
      int16_t error = 0;
      if (problem_.model.Evaluate(std::span<const double>(&u, 1), local,
                                  std::span<double>(&block.f[k], 1), residuals_.adjusted(), row,
                                  error) < 1 ||
          error != 0 || !CurveSlope(problem_.model, local, u, h, slope))
        return Failure(set, i, i + 1, failure);
      for (size_t j = 0; j < m; ++j) block.Column(j)[k] = row[j];
      const double sx = sigma_x_.empty() ? 1 : sigma_x_[i];
      const double sy2 = data.sigma.empty() ? 1 : data.sigma[i] * data.sigma[i];
      block.extra[k] = shifts_[i] * shifts_[i] / (sx * sx);
      block.row_weight[k] = 1 / (sy2 + slope * slope * sx * sx);
    }
    return true;
  }

 private:
  // The first point of begin..end-1 where F or a partial has no value, named
  // in `failure` with the parameters whose derivative fails.
  bool Failure(size_t set, size_t begin, size_t end, std::string& failure) const {
    const FitPoints& data = residuals_.SetData(set);
    const std::vector<size_t> map = CoefficientMap(problem_, set);
    std::vector<double> local(map.size());
    for (size_t c = 0; c < map.size(); ++c) local[c] = parameters_[map[c]];
    const std::vector<size_t>& adjusted = residuals_.adjusted();
    for (size_t i = begin; i < end; ++i) {
      const double u = data.x[i] + (errors_in_x_ ? shifts_[i] : 0);
      double f = 0, d = 0;
      int16_t error = 0;
      std::vector<size_t> concerned;
      problem_.model.Evaluate(std::span<const double>(&u, 1), local, std::span<double>(&f, 1), {},
                              {}, error);
      if (error == 0) {
        for (size_t c = 0; c < map.size(); ++c) {
          if (!std::binary_search(adjusted.begin(), adjusted.end(), map[c])) continue;
          int16_t e = 0;
          const size_t column = c;
          problem_.model.Evaluate(std::span<const double>(&u, 1), local, std::span<double>(&f, 1),
                                  std::span<const size_t>(&column, 1), std::span<double>(&d, 1), e);
          if (e != 0) {
            error = e;
            concerned.push_back(map[c]);
          }
        }
      }
      if (error != 0) {
        failure = EvaluationMessage(data.x[i], error, concerned, name_);
        return false;
      }
    }
    failure = EvaluationMessage(data.x[begin], kDerivativeUndefined, {}, name_);
    return false;
  }

  const CurveFitProblem& problem_;
  CurveResiduals residuals_;
  std::span<const double> parameters_;
  const NameOf& name_;
  bool errors_in_x_ = false;
  double slope_step_ = 0;
  std::span<const double> sigma_x_, shifts_;
};

NameOf ParameterNames(std::span<const std::string> names) {
  return [names](size_t k) { return k < names.size() ? names[k] : "p" + std::to_string(k + 1); };
}

Layout CurveLayout(const CurveFitProblem& problem, std::span<const double> parameters,
                   std::span<const std::string> names) {
  Layout layout;
  layout.count = static_cast<int16_t>(std::min<size_t>(parameters.size(), INT16_MAX));
  layout.values.assign(parameters.begin(), parameters.begin() + layout.count);
  layout.adjusted = AdjustedParameters(problem, static_cast<size_t>(layout.count));
  layout.absolute = problem.absolute_sigma;
  layout.name = ParameterNames(names);
  return layout;
}

// Statistics that cannot be computed: a problem whose maps do not fit its
// parameters.
FitStatistics Refused(const Layout& layout) {
  FitStatistics s;
  s.count = layout.count;
  s.coefficient.resize(static_cast<size_t>(s.count));
  s.status = kEvaluationFailed;
  s.messages.push_back(
      std::string("Les coefficients ne correspondent pas aux paramètres de l'ajustement"_cp));
  return s;
}

}  // namespace

FitStatistics ComputeFitStatistics(const FitProblem& problem, const CoefficientBlock& coefficients,
                                   int16_t count, double reported_distance) {
  const auto* exact = dynamic_cast<const JacobianSource*>(&problem.model);
  const DifferenceJacobian differences(problem.model);
  const JacobianSource& jacobian = exact != nullptr ? *exact : differences;
  const AdjustedSet adjusted =
      ValidAdjustedSet(problem.adjusted) ? problem.adjusted : AdjustedSet{};
  Layout layout;
  layout.count = std::clamp<int16_t>(count, 0, kMaxCoefficients);
  layout.values.assign(coefficients.begin(), coefficients.begin() + layout.count);
  for (int j = 0; j < adjusted.m; ++j) layout.adjusted.push_back(adjusted[j]);
  layout.absolute = problem.absolute_sigma;
  layout.reported_distance = reported_distance;
  layout.name = [](size_t k) { return std::string(1, CoefficientLetter(k)); };
  FitStatistics s;
  Statistics(ProgramSource(problem.points, coefficients, adjusted, jacobian), layout, s);
  return s;
}

namespace {

// The curve's statistics into `s`, new or reset.
void CurveStatistics(const CurveFitProblem& problem, std::span<const double> parameters,
                     std::span<const std::string> names, int threads, FitStatistics& s) {
  Layout layout = CurveLayout(problem, parameters, names);
  layout.threads = threads;
  const CurveSource source(problem, parameters.first(static_cast<size_t>(layout.count)),
                           layout.adjusted, layout.name);
  if (!source.valid()) {
    s = Refused(layout);
    return;
  }
  Statistics(source, layout, s);
  StatisticsJacobian& jacobian = s.jacobian;
  if (!jacobian.available) return;
  jacobian.parameters = std::move(layout.values);
  jacobian.model = &problem.model;
  jacobian.sets.reserve(problem.sets.size());
  for (size_t set = 0; set < problem.sets.size(); ++set) {
    const FitPoints& points = problem.sets[set].points;
    jacobian.sets.push_back({points.x.data(), points.y.data(), points.sigma.data(), points.size(),
                             points.sigma.size(), problem.sets[set].parameter});
  }
}

}  // namespace

FitStatistics ComputeCurveStatistics(const CurveFitProblem& problem,
                                     std::span<const double> parameters,
                                     std::span<const std::string> names, int threads) {
  FitStatistics s;
  CurveStatistics(problem, parameters, names, threads, s);
  return s;
}

void ComputeCurveStatistics(const CurveFitProblem& problem, std::span<const double> parameters,
                            std::span<const std::string> names, int threads, FitStatistics& into) {
  ResetKeepingStorage(into);
  CurveStatistics(problem, parameters, names, threads, into);
}

bool JacobianMatches(const StatisticsJacobian& jacobian, const CurveFitProblem& problem,
                     std::span<const double> parameters) {
  if (!jacobian.available || jacobian.model != &problem.model ||
      jacobian.sets.size() != problem.sets.size() ||
      !std::equal(parameters.begin(), parameters.end(), jacobian.parameters.begin(),
                  jacobian.parameters.end()))
    return false;
  for (size_t set = 0; set < problem.sets.size(); ++set) {
    const StatisticsJacobian::SetIdentity& id = jacobian.sets[set];
    const FitPoints& points = problem.sets[set].points;
    if (id.x != points.x.data() || id.y != points.y.data() || id.sigma != points.sigma.data() ||
        id.points != points.size() || id.sigmas != points.sigma.size() ||
        id.parameter != problem.sets[set].parameter)
      return false;
  }
  // The same adjusted parameters (AdjustedParameters, without its vector).
  size_t next = 0;
  for (size_t k = 0; k < parameters.size(); ++k) {
    const bool fixed =
        (k < problem.fixed.size() && problem.fixed[k]) ||
        (k < problem.bounds.size() && problem.bounds[k].lower && problem.bounds[k].upper &&
         *problem.bounds[k].lower == *problem.bounds[k].upper);
    if (fixed) continue;
    if (next == jacobian.columns.size() || jacobian.columns[next] != k) return false;
    ++next;
  }
  return next == jacobian.columns.size();
}

FitStatistics ComputeOrthogonalDistanceStatistics(const CurveFitProblem& problem,
                                                  std::span<const double> sigma_x,
                                                  std::span<const double> shifts,
                                                  std::span<const double> parameters,
                                                  std::span<const std::string> names) {
  const Layout layout = CurveLayout(problem, parameters, names);
  CurveSource source(problem, parameters.first(static_cast<size_t>(layout.count)), layout.adjusted,
                     layout.name);
  const size_t n = problem.sets.empty() ? 0 : problem.sets[0].points.size();
  if (!source.valid() || problem.sets.size() != 1 || shifts.size() != n ||
      (!sigma_x.empty() && sigma_x.size() < n))
    return Refused(layout);
  source.WithErrorsInX(sigma_x, shifts);
  FitStatistics s;
  Statistics(source, layout, s);
  s.jacobian.available = false;  // its rows are not those of the diagnostics
  return s;
}

}  // namespace korvelan

#include "fit/FitStatistics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "fit/CovarianceFactorisation.h"
#include "formula/Evaluator.h"
#include "platform/Cp437.h"

namespace korvelan {

namespace {

using namespace statstatus;

// A component of a null vector at least this fraction of its largest one
// names its coefficient as concerned.
constexpr double kConcernedShare = 0.1;

std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.7g", v);
  return text;
}

// "A", "A et B", "A, B et C".
std::string Names(const std::vector<size_t>& coefficients) {
  std::string out;
  for (size_t i = 0; i < coefficients.size(); ++i) {
    if (i > 0) out += i + 1 == coefficients.size() ? " et " : ", ";
    out += CoefficientLetter(coefficients[i]);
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

bool ValidSigma(double sigma) {
  const double w = 1 / (sigma * sigma);
  return std::isfinite(sigma) && sigma > 0 && std::isfinite(w) && w > 0;
}

// Converted once, at namespace scope: clang 14 crashes on some converted
// literals inside these functions.
constexpr std::string_view kNoDerivativeText = "La dérivée de F par rapport à "_cp;
constexpr std::string_view kNoDerivativeAtText = " n'existe pas en x = "_cp;
constexpr std::string_view kNoValueText = "F ne peut être calculée en x = "_cp;

// Why F or a derivative has no value at x: which coefficient's derivative
// fails, or the evaluator's message.
std::string EvaluationMessage(const JacobianSource& jacobian, double x, const double* block,
                              const AdjustedSet& adjusted, int16_t error) {
  if (error == kDerivativeUndefined) {
    std::vector<size_t> concerned;
    for (int j = 0; j < adjusted.m; ++j) {
      int16_t e = 0;
      jacobian.Gradient(x, block, CoefficientPartial(static_cast<int>(FormulaPartial(adjusted[j]))),
                        e);
      if (e == kDerivativeUndefined) concerned.push_back(adjusted[j]);
    }
    std::string out(kNoDerivativeText);
    out += Names(concerned);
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

// Sums over the points at the coefficients, with R of J folded row by row.
struct Sums {
  double rss = 0;         // weighted
  double plain_rss = 0;   // unweighted, for the distance
  double squared_y = 0;   // sum y^2
  double weight = 0;      // sum w
  double weighted_y = 0;  // sum w y
  Matrix6 r{};
};

// One point of value f and Jacobian row `row` (dF/dc for the adjusted
// coefficients), with its weight w, into the sums.
void SumPoint(double y, double w, double f, const Vector6& row, int m, Sums& sums) {
  const double residual = y - f;
  sums.rss += w * residual * residual;
  sums.plain_rss += residual * residual;
  sums.squared_y += y * y;
  sums.weight += w;
  sums.weighted_y += w * y;
  Vector6 weighted_row{};
  const double root_w = std::sqrt(w);
  for (int j = 0; j < m; ++j) weighted_row[j] = root_w * row[j];
  FoldJacobianRow(sums.r, weighted_row, m);
}

bool SumOverPoints(const FitPoints& data, const CoefficientBlock& coefficients,
                   const AdjustedSet& adjusted, const JacobianSource& jacobian, Sums& sums,
                   Report& report) {
  const int m = adjusted.m;
  // F and its partials a block of points at a time, summed in point order.
  constexpr size_t kBlock = 256;
  std::array<double, kBlock> values;
  std::array<std::array<double, kBlock>, kMaxCoefficients> partials;
  PartialColumns columns;
  for (int j = 0; j < m; ++j)
    columns.column[FormulaPartial(adjusted[j])] = partials[adjusted[j]].data();
  const size_t n = data.size();
  for (size_t begin = 0; begin < n; begin += kBlock) {
    const size_t count = std::min(kBlock, n - begin);
    size_t first_error = count;
    int16_t error = 0;
    jacobian.GradientColumn(data.x.subspan(begin, count), coefficients.data(), columns, values,
                            first_error, error);
    for (size_t k = 0; k < count; ++k) {
      const size_t i = begin + k;
      if (k == first_error) {
        report.Problem(kEvaluationFailed, EvaluationMessage(jacobian, data.x[i],
                                                            coefficients.data(), adjusted, error));
        return false;
      }
      Vector6 row{};
      for (int j = 0; j < m; ++j) row[j] = partials[adjusted[j]][k];
      const double w = data.sigma.empty() ? 1 : 1 / (data.sigma[i] * data.sigma[i]);
      SumPoint(data.y[i], w, values[k], row, m, sums);
    }
  }
  return true;
}

// The coefficients that a (nearly) singular J^T J leaves undetermined: those
// that take a real share of a singular vector below the threshold.
std::vector<size_t> UndeterminedCoefficients(const NormalInverse& inverse,
                                             const AdjustedSet& adjusted) {
  const int m = adjusted.m;
  std::vector<size_t> concerned;
  for (int j = inverse.rank; j < inverse.vectors; ++j) {
    double largest = 0;
    for (int k = 0; k < m; ++k) largest = std::max(largest, std::fabs(inverse.v[k][j]));
    for (int k = 0; k < m; ++k)
      if (std::fabs(inverse.v[k][j]) >= kConcernedShare * largest &&
          std::find(concerned.begin(), concerned.end(), adjusted[k]) == concerned.end())
        concerned.push_back(adjusted[k]);
  }
  std::sort(concerned.begin(), concerned.end());
  return concerned;
}

// Standard errors, percentages and correlations from (J^T W J)^-1.
void CoefficientErrors(const NormalInverse& inverse, double scale, const AdjustedSet& adjusted,
                       FitStatistics& s) {
  const int m = adjusted.m;
  for (int k = 0; k < m; ++k) {
    CoefficientStatistics& c = s.coefficient[adjusted[k]];
    c.has_error = true;
    c.standard_error = std::sqrt(inverse.inverse[k][k] * scale);
    c.has_percent = c.value != 0;
    if (c.has_percent) c.percent = 100 * c.standard_error / std::fabs(c.value);
    for (int l = 0; l < m; ++l) {
      const double rho =
          inverse.inverse[k][l] / std::sqrt(inverse.inverse[k][k] * inverse.inverse[l][l]);
      s.correlation[adjusted[k]][adjusted[l]] = std::clamp(rho, -1.0, 1.0);
    }
  }
  s.has_correlation = true;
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
      if (!std::isfinite(s.correlation[k][l])) errors_finite = false;
  }
  if (!errors_finite) {
    overflow = true;
    s.has_correlation = false;
    for (auto& row : s.correlation) row.fill(0);
    for (size_t k = 0; k < count; ++k) {
      s.coefficient[k].has_error = s.coefficient[k].has_percent = false;
      s.coefficient[k].standard_error = s.coefficient[k].percent = 0;
    }
  }
  if (overflow)
    report.Problem(kOverflow, std::string("Dépassement de capacité dans les statistiques"_cp));
}

}  // namespace

FitStatistics ComputeFitStatistics(const FitProblem& problem, const CoefficientBlock& coefficients,
                                   int16_t count, double reported_distance) {
  const auto* exact = dynamic_cast<const JacobianSource*>(&problem.model);
  const DifferenceJacobian differences(problem.model);
  const JacobianSource& jacobian = exact != nullptr ? *exact : differences;
  FitStatistics s;
  Report report(s);
  const FitPoints& data = problem.points;
  s.count = std::clamp<int16_t>(count, 0, kMaxCoefficients);
  const AdjustedSet adjusted =
      ValidAdjustedSet(problem.adjusted) ? problem.adjusted : AdjustedSet{};
  const int m = adjusted.m;
  for (size_t k = 0; k < static_cast<size_t>(s.count); ++k)
    s.coefficient[k].value = coefficients[k];
  for (int j = 0; j < m; ++j) s.coefficient[adjusted[j]].adjusted = true;
  s.points = static_cast<int>(data.size());
  s.adjusted = m;
  s.ndf = s.points - m;
  s.weighted = !data.sigma.empty();
  s.reported_distance = reported_distance;

  if (s.points == 0) {
    report.Problem(kNoPoint, std::string("Aucun point : pas de statistiques"_cp));
    return s;
  }
  if (s.weighted) {
    for (int i = 0; i < s.points; ++i) {
      if (static_cast<size_t>(i) < data.sigma.size() && ValidSigma(data.sigma[i])) continue;
      report.Problem(kInvalidSigma, std::string("L'écart-type du point "_cp) +
                                        std::to_string(i + 1) +
                                        std::string(" n'est pas un nombre positif"_cp));
      return s;
    }
  }
  Sums sums;
  if (!SumOverPoints(data, coefficients, adjusted, jacobian, sums, report)) return s;

  s.has_rss = true;
  s.rss = sums.rss;
  s.has_distance = sums.squared_y > 0;
  if (s.has_distance) s.distance = std::sqrt(sums.plain_rss / sums.squared_y);
  const double mean_y = sums.weighted_y / sums.weight;
  double spread = 0;  // sum w (y - mean y)^2
  for (int i = 0; i < s.points; ++i) {
    const double w = s.weighted ? 1 / (data.sigma[i] * data.sigma[i]) : 1;
    const double d = data.y[i] - mean_y;
    spread += w * d * d;
  }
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
    const NormalInverse inverse = InvertNormalMatrix(sums.r, m);
    std::vector<size_t> no_effect;
    for (int k = 0; k < m; ++k)
      if (inverse.column_norm[k] == 0) no_effect.push_back(adjusted[k]);
    if (no_effect.size() == 1)
      report.Problem(kNoEffect, std::string(1, CoefficientLetter(no_effect[0])) +
                                    std::string(" n'a aucun effet sur F (dérivée nulle en chaque "
                                                "point)"_cp));
    if (no_effect.size() > 1)
      report.Problem(kNoEffect, std::string("Les coefficients "_cp) + Names(no_effect) +
                                    std::string(" n'ont aucun effet sur F (dérivées nulles)"_cp));
    const std::vector<size_t> undetermined = UndeterminedCoefficients(inverse, adjusted);
    if (!undetermined.empty())
      report.Problem(kSingular,
                     std::string("Équations normales singulières ou presque : "_cp) +
                         Names(undetermined) +
                         std::string(undetermined.size() == 1 ? " n'est pas déterminé"_cp
                                                              : " ne sont pas déterminés "
                                                                "séparément"_cp));
    const bool absolute = problem.absolute_sigma;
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
  Seal(s, report);
  return s;
}

}  // namespace korvelan

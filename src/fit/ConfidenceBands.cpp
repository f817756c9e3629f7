#include "fit/ConfidenceBands.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "fit/StudentQuantiles.h"
#include "platform/Cp437.h"

namespace korvelan {
namespace {

// g^T C g over the parameters set `set` reads, from the model's partials
// with respect to each of its coefficients (a parameter read by several
// coefficients adds their partials).
double GradientVariance(const FitStatistics& statistics, std::span<const size_t> map,
                        std::span<const double> partials, size_t parameter_count) {
  std::vector<double> g(parameter_count, 0.0);
  for (size_t c = 0; c < map.size(); ++c) g[map[c]] += partials[c];
  double variance = 0;
  for (size_t k = 0; k < parameter_count; ++k) {
    if (g[k] == 0 || !statistics.coefficient[k].adjusted) continue;
    for (size_t l = 0; l < parameter_count; ++l)
      if (g[l] != 0 && statistics.coefficient[l].adjusted)
        variance += g[k] * statistics.covariance[k][l] * g[l];
  }
  return std::max(variance, 0.0);
}

std::string WhyNoBand(const FitStatistics& statistics, double level) {
  if (!(level > 0 && level < 1))
    return std::string("Le niveau d'une bande doit être entre 0 et 1 exclus"_cp);
  if (statistics.ndf <= 0)
    return std::string("Aucun degré de liberté : pas de bande de confiance"_cp);
  if (!statistics.has_correlation)
    return std::string("Pas de matrice de covariance : pas de bande de confiance"_cp);
  return {};
}

}  // namespace

ConfidenceBand ComputeConfidenceBand(const CurveFitProblem& problem, size_t set,
                                     std::span<const double> parameters,
                                     const FitStatistics& statistics, std::span<const double> xs,
                                     const BandOptions& options) {
  ConfidenceBand band;
  band.set = set;
  band.level = options.level;
  band.message = WhyNoBand(statistics, options.level);
  const size_t count = parameters.size();
  if (band.message.empty() &&
      (set >= problem.sets.size() || statistics.coefficient.size() != count ||
       statistics.covariance.size() != count))
    band.message = std::string("Bande demandée pour un problème qui n'est pas celui ajusté"_cp);
  const std::vector<size_t> map = CoefficientMap(problem, set);
  for (size_t p : map)
    if (p >= count && band.message.empty())
      band.message = std::string("Bande demandée pour un problème qui n'est pas celui ajusté"_cp);
  if (!band.message.empty()) return band;
  band.t = *TwoSidedStudentFactor(options.level, statistics.ndf);

  // The variance of a new measurement.
  double new_variance = 0;
  if (!problem.sets[set].points.sigma.empty()) {
    if (options.new_sigma && std::isfinite(*options.new_sigma) && *options.new_sigma > 0) {
      band.has_prediction = true;
      new_variance = *options.new_sigma * *options.new_sigma *
                     (statistics.scaled ? statistics.reduced_chi2 : 1.0);
    } else {
      band.note = std::string(
          "Points pondérés : l'écart-type d'une nouvelle mesure n'est pas connu, "
          "pas de bande de prédiction"_cp);
    }
  } else if (statistics.has_ndf_figures) {
    band.has_prediction = true;
    new_variance = statistics.reduced_chi2;
  }

  const size_t k = problem.model.CoefficientCount();
  std::vector<size_t> columns(k);
  for (size_t c = 0; c < k; ++c) columns[c] = c;
  std::vector<double> coefficients(k), partials(k);
  for (size_t c = 0; c < k; ++c) coefficients[c] = parameters[map[c]];
  band.points.reserve(xs.size());
  for (double x : xs) {
    BandPoint point;
    point.x = x;
    double value = 0;
    int16_t error = 0;
    // One point at a time, so that an x without a value leaves the others.
    problem.model.Evaluate(std::span<const double>(&x, 1), coefficients,
                           std::span<double>(&value, 1), columns, partials, error);
    bool finite = std::isfinite(value);
    for (double d : partials) finite = finite && std::isfinite(d);
    if (error == 0 && !finite) error = 21;  // beyond a double
    if (error != 0) {
      point.error = error;
      band.points.push_back(point);
      continue;
    }
    const double variance = GradientVariance(statistics, map, partials, count);
    const double confidence = band.t * std::sqrt(variance);
    const double prediction = band.t * std::sqrt(variance + new_variance);
    point.value = value;
    point.confidence_low = value - confidence;
    point.confidence_high = value + confidence;
    if (band.has_prediction) {
      point.prediction_low = value - prediction;
      point.prediction_high = value + prediction;
    }
    band.points.push_back(point);
  }
  band.available = true;
  return band;
}

FitStatistics BandStatistics(const CurveFitProblem& problem, std::span<const double> parameters,
                             std::span<const std::string> names) {
  const size_t count = parameters.size();
  bool any_on_bound = false;
  auto fixed = std::make_unique<bool[]>(count);
  for (size_t p = 0; p < count; ++p) {
    fixed[p] = !problem.fixed.empty() && problem.fixed[p];
    if (problem.bounds.size() != count) continue;
    const Bound& b = problem.bounds[p];
    const bool on_bound =
        (b.lower && parameters[p] <= *b.lower) || (b.upper && parameters[p] >= *b.upper);
    if (on_bound && !fixed[p]) {
      fixed[p] = true;
      any_on_bound = true;
    }
  }
  if (!any_on_bound) return ComputeCurveStatistics(problem, parameters, names);
  CurveFitProblem held = problem;
  held.fixed = std::span<const bool>(fixed.get(), count);
  return ComputeCurveStatistics(held, parameters, names);
}

std::vector<double> EvenlySpacedAbscissae(const FitPoints& points, size_t count) {
  const size_t n = points.size();
  if (n == 0 || count == 0) return {};
  double low = points.x[0], high = points.x[0];
  for (size_t i = 1; i < n; ++i) {
    low = std::min(low, points.x[i]);
    high = std::max(high, points.x[i]);
  }
  if (count == 1 || low == high) return std::vector<double>(count == 1 ? 1 : count, low);
  std::vector<double> xs(count);
  for (size_t i = 0; i < count; ++i)
    xs[i] = low + (high - low) * static_cast<double>(i) / static_cast<double>(count - 1);
  xs[count - 1] = high;
  return xs;
}

}  // namespace korvelan

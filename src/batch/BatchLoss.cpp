#include "batch/BatchLoss.h"

#include <cmath>
#include <cstdlib>

#include "batch/BatchReport.h"

namespace korvelan::batch {

namespace {

// rho'(z) of each point of one set at the set's coefficients; 1 where F
// has no value (the fit would not have ended there).
std::vector<double> SetSigma(const CurveFitProblem& problem, const CurveSet& set,
                             std::span<const double> parameters, const RobustLoss& loss) {
  const size_t k = problem.model.CoefficientCount();
  std::vector<double> p(k);
  for (size_t c = 0; c < k; ++c) p[c] = parameters[set.parameter.empty() ? c : set.parameter[c]];
  const size_t n = set.points.size();
  std::vector<double> f(n), sigma(n, 1.0);
  int16_t error = 0;
  const size_t good = problem.model.Evaluate(set.points.x.subspan(0, n), p, f, {}, {}, error);
  for (size_t i = 0; i < n; ++i) {
    const double s = set.points.sigma.empty() ? 1.0 : set.points.sigma[i];
    const double r = (set.points.y[i] - f[i]) / s / loss.scale;
    const double weight = i < good ? LossWeight(loss, r * r) : 1.0;
    sigma[i] = s / std::sqrt(weight);
  }
  return sigma;
}

}  // namespace

BatchError ParseLoss(std::string_view text, RobustLoss& loss) {
  const size_t colon = text.find(':');
  const std::string_view name = text.substr(0, colon);
  if (!LossFromName(name, loss.kind))
    return Fail(kExitBadOption, "--loss : « " + std::string(name) +
                                    " » inconnue (linear, huber, soft_l1, cauchy ou arctan).");
  loss.scale = 1;
  if (colon == std::string_view::npos) return {};
  const std::string scale(text.substr(colon + 1));
  char* end = nullptr;
  const double value = std::strtod(scale.c_str(), &end);
  if (scale.empty() || end != scale.c_str() + scale.size() || !std::isfinite(value) || value <= 0)
    return Fail(kExitBadOption,
                "--loss : l'échelle « " + scale + " » n'est pas un nombre fini supérieur à 0.");
  loss.scale = value;
  return {};
}

LossWeightedProblem::LossWeightedProblem(const CurveFitProblem& problem,
                                         std::span<const double> parameters, const RobustLoss& loss)
    : original_(problem) {
  if (!loss.robust()) return;
  sets_.assign(problem.sets.begin(), problem.sets.end());
  for (const CurveSet& set : problem.sets)
    sigma_.push_back(SetSigma(problem, set, parameters, loss));
  for (size_t s = 0; s < sets_.size(); ++s) sets_[s].points.sigma = sigma_[s];
  weighted_.emplace(
      CurveFitProblem{problem.model, sets_, problem.fixed, problem.bounds, problem.absolute_sigma});
}

std::string LossNote(const RobustLoss& loss) {
  return std::string("perte ") + LossName(loss.kind) + " (échelle " + FormatNumber(loss.scale) +
         ") : écarts-types, covariance, rss et r2 sont ceux des moindres carrés repondérés par "
         "rho'(z) au résultat (jacobien pondéré par la perte)";
}

}  // namespace korvelan::batch

#include "batch/BatchFit.h"

#include <algorithm>

#include "fit/CompiledFormulaModel.h"
#include "fit/FitMessages.h"
#include "fit/LeastSquaresEngine.h"
#include "fit/LevenbergMarquardtEngine.h"
#include "fit/ProgramFormulaCurve.h"
#include "fit/trust_region/BlockFit.h"
#include "formula/CompiledFormula.h"
#include "platform/Cp437.h"
#include "platform/Real6.h"

namespace korvelan::batch {

namespace {

BatchError CheckProgramEngineLimits(const FitOptions& options, const BatchData& data) {
  const std::string name = MethodName(options.method);
  if (options.any_bound)
    return Fail(kExitMethodRefused, "--method " + name + " n'accepte pas de bornes (--bounds) : " +
                                        "utiliser --method tr.");
  if (options.sigma)
    return Fail(kExitMethodRefused,
                "--method " + name + " n'accepte pas de poids (--sigma) : utiliser --method tr.");
  if (data.x.size() > static_cast<size_t>(kMaxPoints))
    return Fail(kExitMethodRefused, "--method " + name + " est limitée à " +
                                        std::to_string(kMaxPoints) + " points (il y en a " +
                                        std::to_string(data.x.size()) +
                                        ") : utiliser --method tr.");
  return {};
}

// No engine has anything to work on without at least as many points as
// adjusted coefficients: refused before any engine runs.
BatchError CheckEnoughPoints(const BatchData& data, const CoefficientSetup& start) {
  const size_t adjusted = static_cast<size_t>(AdjustedFromFixed(start.fixed, start.count).m);
  const size_t points = data.x.size();
  if (points == 0)
    return Fail(kExitTooFewPoints, "données insuffisantes : " + data.name + " n'a aucun point.");
  if (points >= adjusted) return {};
  return Fail(kExitTooFewPoints, "données insuffisantes : " + std::to_string(points) +
                                     " point(s) pour " + std::to_string(adjusted) +
                                     " coefficients ajustés (il faut au moins un point par "
                                     "coefficient ajusté).");
}

BatchError CheckBounds(const FitOptions& options, const CoefficientSetup& start) {
  for (int k = 1; k <= start.count; ++k) {
    const Bound& b = options.bounds[static_cast<size_t>(k)];
    const double v = start.value[static_cast<size_t>(k)];
    if ((b.lower && v < *b.lower) || (b.upper && v > *b.upper))
      return Fail(kExitBadOption, "la valeur de départ de " + LetterName(k) +
                                      " est hors de ses bornes (--bounds).");
  }
  return {};
}

void SetVerdict(FitStatus status, FitOutcome& outcome) {
  if (IsConverged(status)) {
    outcome.verdict = Verdict::kConverged;
    outcome.message = "AJUSTEMENT REALISE CORRECTEMENT";
  } else if (IsDoubtful(status)) {
    outcome.verdict = Verdict::kDoubtful;
    outcome.message = "AJUSTEMENT REALISE MAIS DOUTEUX";
  } else {
    outcome.verdict = Verdict::kFailed;
    outcome.message = "ERREUR FATALE DE CALCUL de code :" + std::to_string(status.number) + " " +
                      Cp437ToUtf8(FitStatusText(status));
  }
}

}  // namespace

std::string MethodName(Method method) {
  switch (method) {
    case Method::kLevenbergMarquardt:
      return "lm";
    case Method::kLeastSquares:
      return "mc";
    case Method::kTrustRegion:
      break;
  }
  return "tr";
}

int ExitCodeOf(Verdict verdict) {
  switch (verdict) {
    case Verdict::kConverged:
      return kExitOk;
    case Verdict::kDoubtful:
      return kExitDoubtful;
    case Verdict::kFailed:
      break;
  }
  return kExitFitFailed;
}

BatchError RunBatchFit(const FitOptions& options, const BatchData& data,
                       const CoefficientSetup& start, FitOutcome& outcome) {
  outcome.method = options.method;
  outcome.points = data.x.size();
  outcome.coefficients = start;
  outcome.x = data.x;
  outcome.y = data.y;
  outcome.sigma = data.sigma;
  const bool program_engine = options.method != Method::kTrustRegion;
  if (program_engine)
    if (BatchError e = CheckProgramEngineLimits(options, data); e.failed()) return e;
  if (BatchError e = CheckEnoughPoints(data, start); e.failed()) return e;
  if (program_engine) {
    // As the editors store them: every point and start value a 6-byte real.
    for (double& v : outcome.x) v = RoundToReal6(v);
    for (double& v : outcome.y) v = RoundToReal6(v);
    for (int k = 1; k <= start.count; ++k)
      outcome.coefficients.value[static_cast<size_t>(k)] =
          RoundToReal6(start.value[static_cast<size_t>(k)]);
  } else if (BatchError e = CheckBounds(options, start); e.failed()) {
    return e;
  }
  const CoefficientSetup begin = outcome.coefficients;
  // The setup and the options number the letters 1..6, the engines' block
  // holds A..F at 0..5.
  CoefficientBlock c{};
  std::copy_n(outcome.coefficients.value.begin() + 1, c.size(), c.begin());
  // The batch mode fits the one compiled formula, which the exact
  // derivatives of tr and the statistics come from too.
  const CompiledFormulaModel model(TheCompiledFormula());
  const FitProblem problem{model, FitPoints{outcome.x, outcome.y, outcome.sigma},
                           AdjustedFromFixed(start.fixed, start.count), options.absolute_sigma};

  if (program_engine) {
    const bool lm = options.method == Method::kLevenbergMarquardt;
    const int16_t limit = options.max_iterations
                              ? static_cast<int16_t>(std::min(*options.max_iterations, 32767))
                          : lm ? kLevenbergMarquardtPassLimit
                               : kLeastSquaresPassLimit;
    outcome.summary = lm ? LevenbergMarquardtEngine(problem, c, EngineOptions{limit})
                         : LeastSquaresEngine(problem, c, EngineOptions{limit});
    outcome.distance = outcome.summary.distance;
  } else {
    TrustRegionOptions tr;
    if (options.max_iterations) tr.max_iterations = *options.max_iterations;
    const ProgramFormulaCurve curve(TheCompiledFormula(), static_cast<size_t>(start.count));
    outcome.summary = TrustRegionFitOfBlock(
        curve, problem.points, problem.adjusted,
        std::span<const Bound>(options.bounds).subspan(1, static_cast<size_t>(start.count)), c, tr);
  }
  SetVerdict(outcome.summary.status, outcome);
  if (outcome.verdict == Verdict::kFailed) {
    // The fit command keeps the coefficients it had; so does the batch fit.
    outcome.coefficients = begin;
    return {};
  }
  std::copy_n(c.begin(), c.size(), outcome.coefficients.value.begin() + 1);
  outcome.statistics = ComputeFitStatistics(problem, c, start.count, 0);
  outcome.has_statistics = true;
  if (!program_engine) outcome.distance = outcome.statistics.distance;
  return {};
}

}  // namespace korvelan::batch

#include "batch/BatchFit.h"

#include <algorithm>
#include <memory>

#include "batch/BatchCoefficients.h"
#include "batch/BatchVerdict.h"
#include "batch/BatchWideFit.h"
#include "fit/CompiledFormulaModel.h"
#include "fit/FitMessages.h"
#include "fit/LeastSquaresEngine.h"
#include "fit/LevenbergMarquardtEngine.h"
#include "fit/ProgramFormulaCurve.h"
#include "formula/CompiledFormula.h"
#include "formula/Evaluator.h"
#include "platform/Cp437.h"
#include "platform/Real6.h"

namespace korvelan::batch {

namespace {

BatchError CheckProgramEngineLimits(const FitOptions& options, const FitInput& input) {
  const std::string name = "--method " + MethodName(options.method);
  if (input.sets->size() > 1)
    return Fail(kExitMethodRefused,
                name + " n'ajuste qu'un jeu de données à la fois : utiliser --method tr.");
  if (options.xsigma)
    return Fail(kExitMethodRefused,
                name + " ne tient pas compte des erreurs en x (--xsigma) : utiliser --method tr.");
  if (options.AnyBound())
    return Fail(kExitMethodRefused,
                name + " n'accepte pas de bornes (--bounds) : utiliser --method tr.");
  if (options.sigma)
    return Fail(kExitMethodRefused,
                name + " n'accepte pas de poids (--sigma) : utiliser --method tr.");
  if (options.loss.robust())
    return Fail(kExitMethodRefused,
                name + " n'a pas de perte robuste (--loss) : utiliser --method tr.");
  if (options.starts > 0)
    return Fail(kExitMethodRefused,
                name + " part d'un seul point (--starts) : utiliser --method tr.");
  const size_t points = input.sets->front().x.size();
  if (points > static_cast<size_t>(kMaxPoints))
    return Fail(kExitMethodRefused, name + " est limitée à " + std::to_string(kMaxPoints) +
                                        " points (il y en a " + std::to_string(points) +
                                        ") : utiliser --method tr.");
  return {};
}

// The letters' start: the options and the application file by name, as for
// tr, then as the editors store them, every value a 6-byte real.
BatchError ProgramStart(const FitOptions& options, const FitInput& input, CoefficientSetup& setup) {
  const BatchData& data = input.sets->front();
  std::vector<std::string> letters;
  for (int k = 1; k <= setup.count; ++k) letters.push_back(LetterName(k));
  ParameterLayout layout;
  if (BatchError e = LayoutParameters(letters, 1, options.shared, layout); e.failed()) return e;
  FileCoefficients file;
  const bool from_file = input.formula_from_file && data.from_application;
  if (from_file) {
    file.file = data.name;
    for (int k = 1; k <= data.coefficient_count; ++k) {
      file.value.push_back(data.coefficients[static_cast<size_t>(k)]);
      file.fixed.push_back(data.fixed[static_cast<size_t>(k)] != 0);
    }
  }
  ParameterStart start;
  if (BatchError e = ResolveParameters(options, layout, from_file ? &file : nullptr, start);
      e.failed())
    return e;
  for (int k = 1; k <= setup.count; ++k) {
    const size_t p = static_cast<size_t>(k - 1);
    setup.value[static_cast<size_t>(k)] = RoundToReal6(start.value[p]);
    setup.fixed[static_cast<size_t>(k)] = start.fixed[p] ? 1 : 0;
  }
  return {};
}

void ProgramResiduals(const CoefficientSetup& setup, const std::vector<double>& x,
                      const std::vector<double>& y, FitOutcome& outcome) {
  outcome.residuals.clear();
  for (size_t i = 0; i < x.size(); ++i) {
    ResidualRow row;
    row.x = x[i];
    row.y = y[i];
    row.f = EvaluateFormula(TheCompiledFormula(), 0, x[i], &setup.value[1], row.error);
    outcome.residuals.push_back(row);
  }
}

// Counts the points the program's engines evaluate F at, derivatives by
// difference included, for the diagnostics' whole evaluations.
class CountingFitModel : public FitModel, public JacobianSource {
 public:
  explicit CountingFitModel(const CompiledFormulaModel& model) : model_(model) {}
  double Evaluate(double x, const double* coefficients, int16_t& error) const override {
    ++points_;
    return model_.Evaluate(x, coefficients, error);
  }
  void EvaluateAll(std::span<const double> xs, const double* coefficients, std::span<double> out,
                   size_t& first_error_index, int16_t& error) const override {
    points_ += xs.size();
    model_.EvaluateAll(xs, coefficients, out, first_error_index, error);
  }
  FormulaGradient Gradient(double x, const double* coefficients, PartialMask wanted,
                           int16_t& error) const override {
    ++points_;
    return model_.Gradient(x, coefficients, wanted, error);
  }
  void GradientColumn(std::span<const double> xs, const double* coefficients,
                      const PartialColumns& partials, std::span<double> values,
                      size_t& first_error_index, int16_t& error) const override {
    points_ += xs.size();
    model_.GradientColumn(xs, coefficients, partials, values, first_error_index, error);
  }
  int Evaluations(size_t total) const {
    return total == 0 ? 0 : static_cast<int>((points_ + total - 1) / total);
  }

 private:
  const CompiledFormulaModel& model_;
  mutable size_t points_ = 0;
};

// The diagnostics of the program's result, in doubles on the points it
// saw; its verdict stays the engine's.
void JudgeProgramFit(const CoefficientSetup& setup, const std::vector<double>& start,
                     const FitPoints& points, int evaluations, FitOutcome& outcome) {
  const ProgramFormulaCurve curve(TheCompiledFormula(), static_cast<size_t>(setup.count));
  const CurveSet set{points, {}};
  std::unique_ptr<bool[]> fixed(new bool[start.size()]);
  for (size_t p = 0; p < start.size(); ++p) fixed[p] = outcome.fixed[p];
  const CurveFitProblem problem{curve,
                                std::span<const CurveSet>(&set, 1),
                                std::span<const bool>(fixed.get(), start.size()),
                                {},
                                false};
  JudgeFit({problem, start, outcome.values, evaluations, {}, true}, outcome);
}

BatchError RunProgramFit(const FitOptions& options, const FitInput& input, FitOutcome& outcome) {
  if (BatchError e = CheckProgramEngineLimits(options, input); e.failed()) return e;
  CoefficientSetup setup;
  if (BatchError e =
          CompileProgramFormula(*input.formula, "--method " + MethodName(options.method), setup);
      e.failed())
    return e;
  if (BatchError e = ProgramStart(options, input, setup); e.failed()) return e;
  const BatchData& data = input.sets->front();
  const AdjustedSet adjusted = AdjustedFromFixed(setup.fixed, setup.count);
  if (BatchError e = CheckEnoughPoints(data.name, data.x.size(), static_cast<size_t>(adjusted.m));
      e.failed())
    return e;
  // As the editors store them: every point a 6-byte real.
  std::vector<double> x = data.x, y = data.y;
  for (double& v : x) v = RoundToReal6(v);
  for (double& v : y) v = RoundToReal6(v);
  outcome.points = x.size();
  CoefficientBlock c{};
  std::copy_n(setup.value.begin() + 1, c.size(), c.begin());
  const std::vector<double> start(c.begin(), c.begin() + setup.count);
  const CompiledFormulaModel compiled(TheCompiledFormula());
  const CountingFitModel counting(compiled);
  const FitProblem problem{counting, FitPoints{x, y, {}}, adjusted, false};
  const bool lm = options.method == Method::kLevenbergMarquardt;
  const int16_t limit = options.max_iterations
                            ? static_cast<int16_t>(std::min(*options.max_iterations, 32767))
                        : lm ? kLevenbergMarquardtPassLimit
                             : kLeastSquaresPassLimit;
  outcome.summary = lm ? LevenbergMarquardtEngine(problem, c, EngineOptions{limit})
                       : LeastSquaresEngine(problem, c, EngineOptions{limit});
  outcome.distance = outcome.summary.distance;
  SetVerdict(outcome.summary.status, outcome);
  // The fit command keeps the coefficients it had after a failure; so does
  // the batch fit.
  if (outcome.verdict != Verdict::kFailed) {
    std::copy_n(c.begin(), c.size(), setup.value.begin() + 1);
    outcome.statistics = ComputeFitStatistics(problem, c, setup.count, 0);
    outcome.has_statistics = true;
  }
  ReportProgramCoefficients(setup, outcome);
  ProgramResiduals(setup, x, y, outcome);
  JudgeProgramFit(setup, start, FitPoints{x, y, {}}, counting.Evaluations(x.size()), outcome);
  return {};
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
    case Verdict::kDegenerate:
      return kExitDegenerate;
    case Verdict::kDoubtful:
      return kExitDoubtful;
    case Verdict::kFailed:
      break;
  }
  return kExitFitFailed;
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

BatchError CheckEnoughPoints(const std::string& file, size_t points, size_t adjusted) {
  if (points == 0)
    return Fail(kExitTooFewPoints, "données insuffisantes : " + file + " n'a aucun point.");
  if (points >= adjusted) return {};
  return Fail(kExitTooFewPoints, "données insuffisantes : " + std::to_string(points) +
                                     " point(s) pour " + std::to_string(adjusted) +
                                     " coefficients ajustés (il faut au moins un point par "
                                     "coefficient ajusté).");
}

void ReportProgramCoefficients(const CoefficientSetup& setup, FitOutcome& outcome) {
  outcome.names.clear();
  outcome.values.clear();
  outcome.fixed.clear();
  for (int k = 1; k <= setup.count; ++k) {
    outcome.names.push_back(LetterName(k));
    outcome.values.push_back(setup.value[static_cast<size_t>(k)]);
    outcome.fixed.push_back(setup.fixed[static_cast<size_t>(k)] != 0);
  }
  outcome.program_files = true;
  outcome.program = setup;
}

BatchError RunBatchFit(const FitOptions& options, const FitInput& input, FitOutcome& outcome) {
  outcome.method = options.method;
  if (options.method != Method::kTrustRegion) return RunProgramFit(options, input, outcome);
  return RunWideFit(options, input, outcome);
}

}  // namespace korvelan::batch

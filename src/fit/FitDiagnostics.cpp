#include "fit/FitDiagnostics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "fit/CurveResiduals.h"

namespace korvelan {
namespace {

// A share of a singular vector below the threshold that makes a coefficient
// one of those the vector leaves undetermined.
constexpr double kConcernedShare = 0.1;

std::string NameOf(std::span<const std::string> names, size_t parameter) {
  if (parameter < names.size()) return names[parameter];
  return "p" + std::to_string(parameter + 1);
}

void AddOnce(std::vector<std::string>& list, const std::string& name) {
  if (std::find(list.begin(), list.end(), name) == list.end()) list.push_back(name);
}

std::string Joined(const std::vector<std::string>& list) {
  std::string text;
  for (const std::string& name : list) text += (text.empty() ? "" : ", ") + name;
  return text;
}

std::string Termination(const FitSummary& summary) {
  if (summary.status.kind == StatusKind::kEvaluation)
    return "F n'a pas de valeur au départ (erreur " + std::to_string(summary.status.number) + ")";
  switch (summary.status.number) {
    case fitstatus::kConverged:
      return "critère de convergence atteint après " + std::to_string(summary.passes) +
             " itérations";
    case fitstatus::kDoubtful:
      return "limite de " + std::to_string(summary.passes) + " itérations atteinte";
    case fitstatus::kSingular:
      return "problème mal formé ou moins de points que de coefficients ajustés";
    case fitstatus::kOverflow:
      return "dépassement de capacité (somme des carrés ou résultat non fini)";
    case fitstatus::kNoOrdinates:
      return "aucun point";
    default:
      return "échec (code " + std::to_string(summary.status.number) + ")";
  }
}

// The Jacobian of the weighted residuals in the free coefficients at the
// result, reduced to what the diagnostics read.
struct JacobianFigures {
  bool evaluated = false;
  NormalInverse own;
  const NormalInverse* shared = nullptr;  // the statistics' own, when they have it
  const NormalInverse& Inverse() const { return shared != nullptr ? *shared : own; }
  std::vector<double> gradient;  // J^T r
  double residual_norm = 0;      // ||r||
  double largest_ordinate = 0;   // max |y_i / s_i|
};

// Points are evaluated this many at a time.
constexpr size_t kBlock = 256;

// The figures the statistics left, restricted to the free coefficients
// (R of the fewer columns by folding those columns of R).
JacobianFigures SharedFigures(const StatisticsJacobian& shared, const std::vector<size_t>& free) {
  JacobianFigures figures;
  figures.evaluated = true;
  figures.residual_norm = shared.residual_norm;
  figures.largest_ordinate = shared.largest_ordinate;
  if (free == shared.columns) {
    figures.shared = &shared.inverse;
    figures.gradient = shared.gradient;
    return figures;
  }
  const size_t m = shared.columns.size(), f = free.size();
  std::vector<double> columns(f * m);
  for (size_t k = 0; k < f; ++k) {
    const size_t at = static_cast<size_t>(
        std::lower_bound(shared.columns.begin(), shared.columns.end(), free[k]) -
        shared.columns.begin());
    figures.gradient.push_back(shared.gradient[at]);
    for (size_t i = 0; i < m; ++i)
      columns[k * m + i] = shared.r[static_cast<int>(i)][static_cast<int>(at)];
  }
  SquareMatrix r(static_cast<int>(f));
  FoldJacobianBlock(r, columns.data(), m, m, static_cast<int>(f));
  figures.own = InvertNormalMatrix(r, static_cast<int>(f), NormRule::kSquares);
  return figures;
}

JacobianFigures MeasureJacobian(const FitDiagnosticsInput& input, const std::vector<size_t>& free) {
  const CurveFitProblem& problem = input.problem;
  const std::span<const double> parameters = input.parameters;
  if (JacobianMatches(input.statistics.jacobian, problem, parameters))
    return SharedFigures(input.statistics.jacobian, free);
  JacobianFigures figures;
  const int m = static_cast<int>(free.size());
  figures.gradient.assign(free.size(), 0.0);
  const CurveResiduals residuals(problem, free, parameters.size());
  if (!residuals.valid()) return figures;
  SquareMatrix r(m);
  double squares = 0;
  std::vector<double> values(kBlock), storage(free.size() * kBlock);
  for (size_t set = 0; set < residuals.sets(); ++set) {
    const size_t n = residuals.SetPoints(set);
    const std::vector<size_t>& columns = residuals.SetColumns(set);
    std::vector<double*> column_pointers(columns.size());
    for (size_t c = 0; c < columns.size(); ++c)
      column_pointers[c] = storage.data() + columns[c] * kBlock;
    for (size_t begin = 0; begin < n; begin += kBlock) {
      const size_t count = std::min(kBlock, n - begin);
      std::fill(storage.begin(), storage.end(), 0.0);
      if (residuals.Evaluate(parameters, set, begin, begin + count, values.data(),
                             column_pointers) != 0)
        return figures;
      for (size_t i = 0; i < count; ++i) {
        squares += values[i] * values[i];
        figures.largest_ordinate =
            std::max(figures.largest_ordinate, std::fabs(residuals.ScaledOrdinate(set, begin + i)));
      }
      for (size_t c = 0; c < columns.size(); ++c) {
        double g = 0;
        for (size_t i = 0; i < count; ++i) g += column_pointers[c][i] * values[i];
        figures.gradient[columns[c]] += g;
      }
      FoldJacobianBlock(r, storage.data(), kBlock, count, m);
    }
  }
  figures.residual_norm = std::sqrt(squares);
  figures.own = InvertNormalMatrix(r, m, NormRule::kSquares);
  figures.evaluated = true;
  return figures;
}

bool HasStandardError(const FitDiagnosticsInput& input, size_t parameter) {
  return parameter < input.statistics.coefficient.size() &&
         input.statistics.coefficient[parameter].has_error &&
         std::isfinite(input.statistics.coefficient[parameter].standard_error);
}

// A standard error beyond the value itself: the data do not even fix the
// coefficient's magnitude.
bool PoorlyDetermined(const FitDiagnosticsInput& input, size_t parameter) {
  return !HasStandardError(input, parameter) ||
         input.statistics.coefficient[parameter].standard_error >
             std::fabs(input.parameters[parameter]);
}

// Adds to `d` what the Jacobian says: rank, condition, gradient, and the
// coefficients it leaves undetermined.
void JudgeJacobian(const FitDiagnosticsInput& input, const std::vector<size_t>& free,
                   FitDiagnostics& d) {
  const JacobianFigures figures = MeasureJacobian(input, free);
  const int m = static_cast<int>(free.size());
  if (!figures.evaluated) {
    d.warnings.push_back("F ou une dérivée n'a pas de valeur au résultat");
    for (size_t parameter : free) AddOnce(d.undetermined, NameOf(input.names, parameter));
    return;
  }
  const NormalInverse& inverse = figures.Inverse();
  d.rank = inverse.rank;
  for (double g : figures.gradient) d.max_gradient = std::max(d.max_gradient, std::fabs(g));
  d.condition = inverse.rank < m || inverse.vectors == 0
                    ? std::numeric_limits<double>::infinity()
                    : inverse.singular.front() / inverse.singular.back();
  std::vector<std::string> no_effect, collinear, not_stationary, short_of_minimum;
  for (int k = 0; k < m; ++k)
    if (inverse.column_norm[static_cast<size_t>(k)] == 0)
      AddOnce(no_effect, NameOf(input.names, free[static_cast<size_t>(k)]));
  for (int j = inverse.rank; j < inverse.vectors; ++j) {
    double largest = 0;
    for (int k = 0; k < m; ++k) largest = std::max(largest, std::fabs(inverse.v[k][j]));
    for (int k = 0; k < m; ++k)
      if (std::fabs(inverse.v[k][j]) >= kConcernedShare * largest)
        AddOnce(collinear, NameOf(input.names, free[static_cast<size_t>(k)]));
  }
  const bool exact_fit = figures.residual_norm <= kExactFit * figures.largest_ordinate;
  for (int k = 0; k < m && !exact_fit; ++k) {
    const double norm = inverse.column_norm[static_cast<size_t>(k)];
    if (norm == 0) continue;
    const double cosine =
        std::fabs(figures.gradient[static_cast<size_t>(k)]) / (norm * figures.residual_norm);
    if (cosine <= kStationaryCosine) continue;
    const size_t parameter = free[static_cast<size_t>(k)];
    if (PoorlyDetermined(input, parameter))
      AddOnce(not_stationary, NameOf(input.names, parameter));
    else
      AddOnce(short_of_minimum, NameOf(input.names, parameter));
  }
  d.short_of_minimum = !short_of_minimum.empty();
  if (d.short_of_minimum)
    d.warnings.push_back("le résultat n'est pas un minimum : le gradient n'est pas nul selon " +
                         Joined(short_of_minimum));
  if (d.rank < m)
    d.warnings.push_back("rang déficient : " + std::to_string(d.rank) + " sur " +
                         std::to_string(m));
  if (!no_effect.empty()) d.notes.push_back("sans effet sur F : " + Joined(no_effect));
  if (!collinear.empty())
    d.notes.push_back("colonnes du jacobien dépendantes : " + Joined(collinear));
  if (!not_stationary.empty())
    d.notes.push_back("le gradient de la somme des carrés n'est pas nul selon " +
                      Joined(not_stationary) + " : ce n'est pas un minimum");
  for (const auto* list : {&no_effect, &collinear, &not_stationary})
    for (const std::string& name : *list) AddOnce(d.undetermined, name);
}

}  // namespace

const char* VerdictName(FitVerdict verdict) {
  switch (verdict) {
    case FitVerdict::kConverged:
      return "converged";
    case FitVerdict::kDegenerate:
      return "degenerate";
    case FitVerdict::kDoubtful:
      return "doubtful";
    case FitVerdict::kFailed:
      break;
  }
  return "failed";
}

bool AtBound(const Bound& bound, double value) {
  const auto on = [value](const std::optional<double>& end) {
    return end.has_value() && std::isfinite(*end) &&
           std::fabs(value - *end) <= 1e-12 * std::max(1.0, std::fabs(*end));
  };
  return on(bound.lower) || on(bound.upper);
}

FitDiagnostics DiagnoseFit(const FitDiagnosticsInput& input) {
  FitDiagnostics d;
  d.termination = Termination(input.summary);
  d.evaluations = input.evaluations;
  if (!IsUsable(input.summary.status)) return d;  // failed: nothing to judge

  const CurveFitProblem& problem = input.problem;
  const std::vector<size_t> adjusted = AdjustedParameters(problem, input.parameters.size());
  std::vector<size_t> free;
  for (size_t parameter : adjusted) {
    if (parameter < problem.bounds.size() &&
        AtBound(problem.bounds[parameter], input.parameters[parameter]))
      d.at_bound.push_back(NameOf(input.names, parameter));
    else
      free.push_back(parameter);
  }
  d.free = static_cast<int>(free.size());
  if (!d.at_bound.empty()) d.notes.push_back("en butée (sans écart-type) : " + Joined(d.at_bound));

  bool finite = true;
  for (size_t parameter : adjusted)
    if (!std::isfinite(input.parameters[parameter])) {
      finite = false;
      AddOnce(d.undetermined, NameOf(input.names, parameter));
    }
  if (finite && !free.empty()) JudgeJacobian(input, free, d);
  // Without a rank deficiency to explain them, missing standard errors name
  // their own coefficients; but with as many points as free coefficients a
  // Jacobian of full rank fixes them all, and only the residual variance
  // that would scale their errors is missing.
  const bool determined_without_freedom =
      input.statistics.ndf <= 0 && d.rank == d.free && d.free > 0;
  if (d.undetermined.empty() && !determined_without_freedom)
    for (size_t parameter : free)
      if (!HasStandardError(input, parameter))
        AddOnce(d.undetermined, NameOf(input.names, parameter));

  if (input.statistics.has_r_squared && input.statistics.r_squared < 0)
    d.warnings.push_back("R² négatif : F représente les points moins bien que leur moyenne");
  for (size_t parameter : adjusted)
    if (parameter < input.start.size() && input.parameters[parameter] == input.start[parameter])
      d.warnings.push_back(NameOf(input.names, parameter) + " est resté à sa valeur de départ");
  if (IsDoubtful(input.summary.status))
    d.warnings.push_back("limite d'itérations atteinte (" + std::to_string(input.summary.passes) +
                         ")");
  if (!d.undetermined.empty())
    d.notes.push_back("coefficients non déterminés par les points : " + Joined(d.undetermined));

  if (IsDoubtful(input.summary.status) || d.short_of_minimum)
    d.verdict = FitVerdict::kDoubtful;
  else if (!d.undetermined.empty())
    d.verdict = FitVerdict::kDegenerate;
  else
    d.verdict = FitVerdict::kConverged;
  return d;
}

}  // namespace korvelan

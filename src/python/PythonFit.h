#pragma once
// One fit asked for from Python, run by the batch mode's own fit runner
// (batch/BatchFit.h): the same refusals, verdict, exit code, message and JSON
// report as `korvelan fit --json`. Around it, what only the module adds: many
// starts before the fit, and the diagnostics of the result.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "batch/BatchCoefficients.h"
#include "batch/BatchExit.h"
#include "batch/BatchFit.h"
#include "batch/BatchRequest.h"
#include "fit/CurveFitProblem.h"
#include "fit/FitDiagnostics.h"
#include "fit/InformationCriteria.h"
#include "fit/WideFormulaModel.h"
#include "formula/WideFormula.h"

namespace korvelan::python {

struct FitRequest {
  std::vector<double> x, y, sigma, sigma_x;  // sigma, sigma_x empty: none
  batch::FitOptions options;
  int starts = 0;  // drawn starts besides the given one (tr only)
  uint64_t seed = 0;
};

// The problem the batch runner solves, built by the same rules (one data
// set, the options' starts, fixed flags and bounds), for what the module
// computes around a fit: many starts, diagnostics, criteria, bands,
// profiles. It views the request's points: the request outlives it.
struct ProblemParts {
  batch::ParameterLayout layout;
  batch::ParameterStart start;
  std::unique_ptr<WideFormulaModel> model;
  std::vector<CurveSet> sets;
  std::unique_ptr<bool[]> fixed;
  bool absolute_sigma = false;
  CurveFitProblem Problem() const;
};

batch::BatchError BuildProblem(const WideFormula& formula, const FitRequest& request,
                               ProblemParts& parts);

struct FitAnswer {
  batch::FitOutcome outcome;
  std::string json;  // the fit command's --json output, one line
  std::string text;  // and its text output
  int exit_code = 0;
  bool has_diagnostics = false;
  FitDiagnostics diagnostics;
  int starts_converged = 0, starts_at_best = 0;
  InformationCriteria criteria;  // the fit command's
};

// The points as a fit takes them: x and y of one length, every value finite,
// sigma (of y, of x) of that length and above 0. kExitBadLine else, naming
// the first point at fault (from 1).
batch::BatchError CheckPoints(std::span<const double> x, std::span<const double> y,
                              std::span<const double> sigma, std::span<const double> sigma_x);

// Fits `formula` to the request's points. An error is what the batch mode
// would refuse the same fit with (its exit code and French message).
batch::BatchError RunFit(const WideFormula& formula, const FitRequest& request, FitAnswer& answer);

}  // namespace korvelan::python

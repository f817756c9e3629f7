#pragma once
// One fit of a wide formula to one curve, again and again on one thread (a
// table of curves, a curve per row): the coefficients' layout resolved
// once, the points viewed where they are, the buffers kept from one curve
// to the next, and after the engine only what a table of results holds:
// the values, their standard errors, the weighted sum of squares, the
// iterations and the exit code of the fit command. No residuals, no report,
// no copy of the points.
//
// The figures are the fit command's, from the same functions: the
// trust-region engine, the statistics of the result and the diagnostics
// that give its verdict (batch/BatchVerdict.h). A robust loss and the
// program's methods (lm, mc) go through the fit command's runner itself
// (batch/BatchFit.h).

#include <cmath>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "batch/BatchCoefficients.h"
#include "batch/BatchData.h"
#include "batch/BatchExit.h"
#include "batch/BatchFit.h"
#include "batch/BatchRequest.h"
#include "fit/CurveModel.h"
#include "fit/trust_region/TrustRegionFit.h"
#include "formula/WideFormula.h"

namespace korvelan::batch {

// One curve's figures. values and stderrs are the caller's, k long each (the
// formula's coefficients in its order, fixed ones included); NaN where fit
// gives no figure: every figure after a refusal, the standard errors of
// fixed coefficients, of those a bound holds, and after a failure (whose
// values are the start).
struct RowFigures {
  std::span<double> values, stderrs;
  double rss = NAN;
  int32_t iterations = 0;
  int32_t status = kExitOk;  // the fit command's exit code
  bool by_runner = false;    // the fit command's runner fitted it
};

class RowFitter {
 public:
  // `formula`, `model` (the formula's CurveModel, which any number of
  // fitters may share) and `options` (without the starts) outlive it.
  RowFitter(const WideFormula& formula, const CurveModel& model, const FitOptions& options);

  // Fits one curve from `start` (every coefficient, in the formula's order).
  // The points are those of a fit: finite, sigma (when given) above 0.
  void Fit(const FitPoints& points, std::span<const double> start, RowFigures& out);

 private:
  void FitByRunner(const FitPoints& points, std::span<const double> start, RowFigures& out);
  // The figures of `outcome` into `out`, as fit reports them.
  static void TakeFigures(const FitOutcome& outcome, RowFigures& out);

  const WideFormula& formula_;
  const CurveModel& model_;
  // The runner's options: the starts named once, their values per curve.
  FitOptions options_;
  bool own_path_ = false;  // tr without a robust loss
  BatchError layout_error_;
  ParameterLayout layout_;
  TrustRegionOptions engine_;
  // Kept from one curve to the next.
  ParameterStart start_;
  std::unique_ptr<bool[]> fixed_;
  std::vector<double> parameters_;
  FitOutcome outcome_;
  std::vector<BatchData> sets_;
};

}  // namespace korvelan::batch

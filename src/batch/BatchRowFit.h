#pragma once
// One fit of a wide formula to one curve, again and again on one thread (a
// table of curves, a curve per row): the coefficients' layout resolved
// once, the buffers kept from one curve to the next, and after the engine
// only the figures a table of results holds: the values, their standard
// errors (the square roots of the covariance's diagonal), the weighted sum
// of squares, the iterations, and the exit code of the fit command.
//
// Those figures are the fit command's. A plain trust-region result (every
// adjusted coefficient finite and off its bounds, J of full rank, degrees of
// freedom left, finite figures) is judged from one evaluation of J at the
// result, by the rules of fit/FitStatistics.h and fit/FitDiagnostics.h; any
// other result, a robust loss, and the program's methods (lm, mc) go through
// the fit command's own runner (batch/BatchFit.h), which reports them as fit
// would.

#include <cmath>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "batch/BatchCoefficients.h"
#include "batch/BatchData.h"
#include "batch/BatchExit.h"
#include "batch/BatchRequest.h"
#include "fit/CovarianceFactorisation.h"
#include "fit/CurveFitProblem.h"
#include "fit/CurveModel.h"
#include "fit/trust_region/TrustRegionFit.h"
#include "formula/WideFormula.h"

namespace korvelan::batch {

// One curve's figures. values and stderrs are the caller's, k long each (the
// formula's coefficients in its order, fixed ones included); NaN where there
// is no figure: every figure after a refusal, the standard errors of fixed
// coefficients and after a failure (whose values are the start).
struct RowFigures {
  std::span<double> values, stderrs;
  double rss = NAN;
  int32_t iterations = 0;
  int32_t status = kExitOk;  // the fit command's exit code
  // The fit command's runner fitted it: the options or the result were not
  // plain (a plain fit whose result is not costs a second fit).
  bool by_runner = false;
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
  // False when the result is not a plain one: the runner judges it then.
  bool PlainFigures(const CurveFitProblem& problem, const TrustRegionSummary& summary,
                    RowFigures& out);
  // Folds the block of `count` rows of J in jacobian_ (column-major) into
  // r_, as the statistics fold theirs: the standard errors are theirs to
  // the bit.
  void FoldBlock(size_t count);

  const WideFormula& formula_;
  const CurveModel& model_;
  // The runner's options: the starts named once, their values per curve.
  FitOptions options_;
  bool plain_ = false;
  BatchError layout_error_;
  ParameterLayout layout_;
  TrustRegionOptions engine_;
  // Kept from one curve to the next.
  ParameterStart start_;
  std::unique_ptr<bool[]> fixed_;
  std::vector<size_t> adjusted_;
  std::vector<double> parameters_, values_, jacobian_, row_, gradient_;
  SquareMatrix r_, zero_;
  std::vector<BatchData> sets_;
};

}  // namespace korvelan::batch

#pragma once
// One run of a program engine on a hand-written model, as the fit command
// makes it (from a start distance of 0), for the tests of the engines; and
// the straight line they all start with.

#include <cstdint>
#include <vector>

#include "fit/FitProblem.h"
#include "fit/FitTestSupport.h"
#include "fit/LeastSquaresEngine.h"
#include "fit/LevenbergMarquardtEngine.h"

namespace korvelan::fittest {

struct EngineRun {
  CoefficientBlock c;
  FitSummary summary;
  std::vector<LmPassRecord> passes;  // Levenberg-Marquardt only
};

inline EngineRun RunLeastSquares(const FitModel& model, const Table& table, CoefficientBlock start,
                                 const AdjustedSet& adjusted,
                                 int16_t limit = kLeastSquaresPassLimit) {
  EngineRun run;
  run.c = start;
  run.summary = LeastSquaresEngine({model, table.points(), adjusted}, run.c, {limit});
  return run;
}

inline EngineRun RunLm(const FitModel& model, const Table& table, CoefficientBlock start,
                       const AdjustedSet& adjusted, int16_t limit = kLevenbergMarquardtPassLimit) {
  EngineRun run;
  run.c = start;
  const LmPassObserver observer = [&run](const LmPassRecord& r) { run.passes.push_back(r); };
  run.summary =
      LevenbergMarquardtEngine({model, table.points(), adjusted}, run.c, {limit}, &observer);
  return run;
}

// A*X + B, and points on 2x + 1.
inline const LambdaModel kLine([](double x, const double* c, int16_t&) { return c[0] * x + c[1]; });
inline const Table kExactLine = Table::Of([](double x) { return 2 * x + 1; }, {1, 2, 3, 4, 5});

}  // namespace korvelan::fittest

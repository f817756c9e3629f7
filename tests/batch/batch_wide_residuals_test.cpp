// The tr fit's residual rows: each point's F at its set's coefficients, to
// the bit of the scalar evaluation, with its own error where F has no value
// (also at the points after the first one that fails), for every set.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "batch/BatchData.h"
#include "batch/BatchFit.h"
#include "formula/WideFormula.h"

namespace korvelan {
namespace {

using namespace korvelan::batch;

struct SetPoints {
  std::vector<double> x, y;
};

struct ResidualCase {
  const char* what;
  const char* formula;
  std::vector<SetPoints> sets;
  std::vector<std::string> shared;
  size_t failing_rows;  // rows where F has no value at the reported coefficients
};

bool SameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(BatchWideResiduals, EveryRowIsTheScalarEvaluationOfItsSet) {
  const std::vector<ResidualCase> cases = {
      {"every point has a value",
       "A*EXP(-B*X)+C",
       {{{0, 0.5, 1, 1.5, 2, 2.5, 3, 3.5, 4, 4.5},
         {5.1, 4.2, 3.6, 3.2, 2.9, 2.7, 2.6, 2.5, 2.4, 2.4}}},
       {},
       0},
      // LOG has no value at x <= 0: the fit fails and the rows are at the
      // start; a point after the first failing one keeps its own value.
      {"points without a value in the middle",
       "A*LOG(X)+B",
       {{{1, 2, -1, 3, 0, 4, 5}, {0.1, 0.8, 0, 1.2, 0, 1.5, 1.7}}},
       {},
       2},
      {"two sets sharing one coefficient",
       "A*X+B",
       {{{1, 2, 3, 4}, {1.1, 2.1, 2.9, 4.2}}, {{1, 2, 3, 4, 5}, {3.0, 4.1, 4.9, 6.1, 7.0}}},
       {"A"},
       0},
  };
  for (const ResidualCase& c : cases) {
    SCOPED_TRACE(c.what);
    WideFormula formula;
    ASSERT_EQ(CompileWideFormula(c.formula, formula).number, 0);
    std::vector<BatchData> sets(c.sets.size());
    for (size_t s = 0; s < sets.size(); ++s) {
      sets[s].name = "jeu" + std::to_string(s + 1);
      sets[s].x = c.sets[s].x;
      sets[s].y = c.sets[s].y;
    }
    FitOptions options;
    options.shared = c.shared;
    options.threads = 1;
    for (const std::string& name : formula.names) options.start.push_back({{name, 0}, 1.0});
    FitOutcome outcome;
    ASSERT_FALSE(RunBatchFit(options, FitInput{&sets, &formula, false}, outcome).failed());

    size_t rows = 0, failing = 0;
    for (const BatchData& set : sets) rows += set.x.size();
    ASSERT_EQ(outcome.residuals.size(), rows);
    size_t r = 0;
    for (size_t s = 0; s < sets.size(); ++s) {
      // The set's coefficients in the formula's order, by their names.
      std::vector<double> p;
      for (const std::string& name : formula.names) {
        const std::string own = sets.size() > 1 ? name + "@" + std::to_string(s + 1) : name;
        for (size_t k = 0; k < outcome.names.size(); ++k)
          if (outcome.names[k] == own || outcome.names[k] == name) p.push_back(outcome.values[k]);
      }
      ASSERT_EQ(p.size(), formula.names.size());
      for (size_t i = 0; i < sets[s].x.size(); ++i, ++r) {
        const ResidualRow& row = outcome.residuals[r];
        EXPECT_EQ(row.set, s + 1);
        EXPECT_TRUE(SameBits(row.x, sets[s].x[i]));
        EXPECT_TRUE(SameBits(row.y, sets[s].y[i]));
        double f = 0;
        const int16_t error = EvaluateWide(formula, row.x, p, f);
        EXPECT_EQ(row.error, error) << "row " << r;
        if (error == 0) {
          EXPECT_TRUE(SameBits(row.f, f)) << "row " << r << ": " << row.f << " " << f;
        }
        failing += row.error != 0 ? 1 : 0;
      }
    }
    EXPECT_EQ(failing, c.failing_rows);
  }
}

}  // namespace
}  // namespace korvelan

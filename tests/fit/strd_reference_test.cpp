// Both engines on the NIST StRD reference problems (Misra1a, Chwirut2,
// MGH09), from both NIST starts, with F evaluated by a hand-written model and
// by the compiled formula: the engines keep their own rules on real data, and
// agree with the certified values where their stopping rule means a minimum.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "fit/CompiledFormulaModel.h"
#include "fit/LeastSquaresEngine.h"
#include "fit/LevenbergMarquardtEngine.h"
#include "fit/NormalEquations.h"
#include "formula/Compiler.h"
#include "support/StrdProblems.h"

namespace korvelan {
namespace {

struct Outcome {
  CoefficientBlock c{};
  FitSummary summary;
  std::vector<LmPassRecord> passes;
};

Outcome Fit(const FitModel& model, const strd::Problem& p, int method, int start) {
  Outcome o;
  const AdjustedSet adjusted = strd::AllAdjusted(p);
  o.c = strd::StartBlock(p, start);
  const LmPassObserver observer = [&o](const LmPassRecord& r) { o.passes.push_back(r); };
  if (method == 0)
    o.summary = LeastSquaresEngine({model, p.points(), adjusted}, o.c, {kLeastSquaresPassLimit});
  else
    o.summary = LevenbergMarquardtEngine({model, p.points(), adjusted}, o.c,
                                         {kLevenbergMarquardtPassLimit}, &observer);
  return o;
}

// A problem with the ways of evaluating its F: "C++", "FORMULA", "FORMULA_ALT".
struct Source {
  std::string label;
  std::string formula;  // compiled before use; empty for the hand-written model
};

class StrdReference : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const std::string& name : strd::ReferenceProblemNames()) {
      strd::Problem p;
      ASSERT_TRUE(strd::LoadProblem(strd::ProblemPath(name), p)) << strd::ProblemPath(name);
      ASSERT_FALSE(p.parameters.empty()) << name;
      problems_.push_back(p);
    }
  }
  std::vector<Source> SourcesOf(const strd::Problem& p) {
    std::vector<Source> sources = {{"C++", ""}, {"FORMULA", p.formula}};
    if (!p.formula_alt.empty()) sources.push_back({"FORMULA_ALT", p.formula_alt});
    return sources;
  }
  // The model of a source, compiling its formula when it has one.
  const FitModel* ModelOf(const strd::Problem& p, Source& s) {
    if (s.formula.empty()) {
      hand_ = strd::HandModel(p.name);
      return hand_.get();
    }
    int16_t count = 0, error = 0;
    CompileFunction(s.formula, count, error);
    EXPECT_EQ(error, 0) << s.formula;
    EXPECT_EQ(count, static_cast<int16_t>(p.parameters.size())) << s.formula;
    return error == 0 ? &compiled_ : nullptr;
  }
  std::vector<strd::Problem> problems_;
  std::unique_ptr<FitModel> hand_;
  CompiledFormulaModel compiled_{TheCompiledFormula()};
};

TEST_F(StrdReference, EnginesKeepTheirOwnRules) {
  for (const strd::Problem& p : problems_) {
    for (Source& source : SourcesOf(p)) {
      const FitModel* model = ModelOf(p, source);
      ASSERT_NE(model, nullptr);
      const double sy = SumOfSquaredOrdinates(p.points());
      for (int method = 0; method <= 1; ++method) {
        for (int start = 1; start <= 2; ++start) {
          const std::string what = p.name + " " + source.label + (method ? " LM" : " LS") +
                                   " start " + std::to_string(start);
          const Outcome o = Fit(*model, p, method, start);
          ASSERT_TRUE(o.summary.status.number == 0 || o.summary.status.number == 1)
              << what << ": status " << o.summary.status.number;
          ASSERT_TRUE(std::isfinite(o.summary.distance)) << what;
          for (size_t k = 0; k < p.parameters.size(); ++k)
            ASSERT_TRUE(std::isfinite(o.c[k])) << what;
          FitStatus error;
          const double s = SumOfSquares({*model, p.points()}, o.c, error);
          ASSERT_EQ(error.number, 0) << what;
          if (method == 0) {
            if (o.summary.status.number == 1) {
              EXPECT_EQ(o.summary.passes, 20) << what;
            }
            continue;
          }
          // Levenberg-Marquardt: a step is kept only when the ratio is
          // positive, and a kept step lowers the sum it is compared with; with
          // no rejection in between, the kept sums decrease.
          double last_kept = INFINITY;
          bool rejected_since = false;
          for (const LmPassRecord& r : o.passes) {
            EXPECT_EQ(r.accepted, r.gain_ratio > 0) << what << " pass " << r.pass;
            if (!r.accepted) {
              rejected_since = true;
              continue;
            }
            if (r.gain_ratio != 0.1) {
              EXPECT_LE(r.trial_sum, r.reference_sum) << what << " pass " << r.pass;
              if (!rejected_since) {
                EXPECT_LE(r.trial_sum, last_kept) << what << " pass " << r.pass;
              }
            }
            last_kept = r.trial_sum;
            rejected_since = false;
          }
          if (o.summary.status.number == 0) {
            EXPECT_LE(o.summary.criterion1, 1e10) << what;
            EXPECT_LE(o.summary.criterion3, 1e-10) << what;
            EXPECT_NEAR(o.summary.distance * o.summary.distance * sy, s, 1e-10 + 1e-12 * s) << what;
          } else {
            EXPECT_EQ(o.summary.passes, 100) << what;
            EXPECT_DOUBLE_EQ(o.summary.distance, std::sqrt(s / sy)) << what;
          }
        }
      }
    }
  }
}

TEST_F(StrdReference, ConvergedFitsAgreeWithTheCertifiedValues) {
  // What each run gives, by the engines' rules. Least squares stops when the
  // distance changes by 5e-5 at most: on the lower-difficulty problems that
  // is at the certified minimum; on MGH09 from start 2 the distance creeps
  // along a flat valley and the rule stops it early, at a sum of squares
  // above the certified one (min_lre 0: no agreement claimed). From MGH09's
  // far start 1 both methods run out of passes.
  struct Case {
    const char* problem;
    int method, start;
    int16_t status;
    double min_lre;        // certified digits of the worst coefficient
    double rss_tolerance;  // relative, when status 0 and min_lre > 0
  };
  const Case cases[] = {
      {"Misra1a", 0, 1, 0, 9, 1e-9},  {"Misra1a", 0, 2, 0, 9, 1e-9},
      {"Misra1a", 1, 1, 0, 7, 1e-9},  {"Misra1a", 1, 2, 0, 7, 1e-9},
      {"Chwirut2", 0, 1, 0, 4, 1e-9}, {"Chwirut2", 0, 2, 0, 4, 1e-9},
      {"Chwirut2", 1, 1, 0, 7, 1e-9}, {"Chwirut2", 1, 2, 0, 7, 1e-9},
      {"MGH09", 0, 1, 1, 0, 0},       {"MGH09", 0, 2, 0, 0, 0},
      {"MGH09", 1, 1, 1, 0, 0},       {"MGH09", 1, 2, 0, 2.5, 1e-6},
  };
  for (const Case& c : cases) {
    const strd::Problem* p = nullptr;
    for (const strd::Problem& q : problems_)
      if (q.name == c.problem) p = &q;
    ASSERT_NE(p, nullptr) << c.problem;
    for (Source& source : SourcesOf(*p)) {
      const FitModel* model = ModelOf(*p, source);
      ASSERT_NE(model, nullptr);
      const std::string what = p->name + " " + source.label + (c.method ? " LM" : " LS") +
                               " start " + std::to_string(c.start);
      const Outcome o = Fit(*model, *p, c.method, c.start);
      EXPECT_EQ(o.summary.status.number, c.status) << what;
      if (c.min_lre <= 0) continue;
      EXPECT_GE(strd::WorstLogRelativeError(*p, o.c), c.min_lre) << what;
      FitStatus error;
      const double s = SumOfSquares({*model, p->points()}, o.c, error);
      EXPECT_NEAR(s, p->certified_rss, c.rss_tolerance * p->certified_rss) << what;
    }
  }
}

}  // namespace
}  // namespace korvelan

// The fitting engines on the NIST StRD reference problems: for each problem,
// model, method and start, one line
//   bench=fit case=PROBLEM/MODEL/METHOD/startN status= passes= distance=
//         rss= lre= us= us_min= us_max=
// where lre is the certified digits reached by the worst coefficient (capped
// at 11) and us the time of one fit (median of the rounds, with min and
// max). MODEL is C++ (a hand-written model), FORM (the compiled FORMULA) or
// ALT (the compiled FORMULA_ALT). evals is how many times one fit evaluates
// F, ns_per_eval the fit's time divided by them and vs_alone that time over
// the one of an evaluation alone, given by the line
//   bench=fit case=PROBLEM/MODEL/alone ns= ns_min= ns_max=
// (F at every point of the problem, at the first start, in a tight loop).
// Then one line per model kind,
//   bench=fit case=total/MODEL us= ...
// the sum over its cases of each round's time, so that two builds can be
// compared on one figure.
//
//   bench_fit [rounds, default 9] [problem ...]
// With problem names, only those problems run.

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "BenchStats.h"
#include "fit/CompiledFormulaModel.h"
#include "fit/LeastSquaresEngine.h"
#include "fit/LevenbergMarquardtEngine.h"
#include "fit/NormalEquations.h"
#include "formula/Compiler.h"
#include "support/StrdProblems.h"

namespace {

using namespace korvelan;
using namespace korvelan::bench;

// Fits per round: one fit of the smallest problem takes a few microseconds.
constexpr int kFitsPerRound = 40;

// Counts the evaluations of the model it wraps, point by point.
class CountingModel : public FitModel {
 public:
  explicit CountingModel(const FitModel& model) : model_(model) {}
  double Evaluate(double x, const double* coefficients, int16_t& error) const override {
    ++count_;
    return model_.Evaluate(x, coefficients, error);
  }
  long count() const { return count_; }

 private:
  const FitModel& model_;
  mutable long count_ = 0;
};

// Nanoseconds of one evaluation of F alone, over the points at start 1.
std::vector<double> AloneRounds(const FitModel& model, const strd::Problem& p, int rounds) {
  constexpr int kSweeps = 2000;
  const CoefficientBlock c = strd::StartBlock(p, 1);
  volatile double sink = 0;
  std::vector<double> result;
  for (int r = -1; r < rounds; ++r) {  // round -1 warms up
    const double ms = MillisecondsOf([&] {
      double sum = 0;
      for (int sweep = 0; sweep < kSweeps; ++sweep) {
        for (double x : p.x) {
          int16_t error = 0;
          sum += model.Evaluate(x, c.data(), error);
        }
      }
      sink = sum;
    });
    if (r >= 0) result.push_back(ms * 1e6 / (kSweeps * static_cast<double>(p.x.size())));
  }
  (void)sink;
  return result;
}

struct Outcome {
  CoefficientBlock c{};
  FitSummary summary;
  std::vector<double> rounds;  // microseconds per fit
};

FitSummary FitOnce(const FitModel& model, const strd::Problem& p, int method, int start,
                   CoefficientBlock& c) {
  const FitProblem problem{model, p.points(), strd::AllAdjusted(p)};
  c = strd::StartBlock(p, start);
  if (method == 0) return LeastSquaresEngine(problem, c, {kLeastSquaresPassLimit});
  return LevenbergMarquardtEngine(problem, c, {kLevenbergMarquardtPassLimit});
}

Outcome Measure(const FitModel& model, const strd::Problem& p, int method, int start, int rounds) {
  Outcome o;
  o.summary = FitOnce(model, p, method, start, o.c);
  for (int r = 0; r < rounds; ++r) {
    CoefficientBlock c{};
    const double ms = MillisecondsOf([&] {
      for (int f = 0; f < kFitsPerRound; ++f) FitOnce(model, p, method, start, c);
    });
    o.rounds.push_back(ms * 1000 / kFitsPerRound);
  }
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::atoi(argv[1]) : 9;
  if (rounds < kMinRounds) rounds = kMinRounds;
  std::map<std::string, std::vector<double>> totals;  // per model kind, per round
  std::vector<std::string> names(argv + (argc > 2 ? 2 : argc), argv + argc);
  if (names.empty()) names = strd::ProblemNames();
  for (const std::string& name : names) {
    strd::Problem p;
    if (!strd::LoadProblem(strd::ProblemPath(name), p)) {
      std::printf("bench=fit case=%s error=unreadable path=%s\n", name.c_str(),
                  strd::ProblemPath(name).c_str());
      return 1;
    }
    const auto hand = strd::HandModel(name);
    const CompiledFormulaModel compiled(TheCompiledFormula());
    struct Variant {
      const char* label;
      const FitModel* model;
      std::string formula;  // compiled before the runs; empty for C++
    };
    std::vector<Variant> variants = {{"C++", hand.get(), ""}, {"FORM", &compiled, p.formula}};
    if (!p.formula_alt.empty()) variants.push_back({"ALT", &compiled, p.formula_alt});
    for (const Variant& v : variants) {
      if (!v.formula.empty()) {
        std::string text = v.formula;
        int16_t count = 0, error = 0;
        CompileFunction(text, count, error);
        if (error != 0) {
          std::printf("bench=fit case=%s/%s error=%d\n", name.c_str(), v.label, error);
          continue;
        }
      }
      const Spread alone = SpreadOf(AloneRounds(*v.model, p, rounds));
      Line("fit", name + "/" + v.label + "/alone").Figure("ns", alone, "%.2f").Print();
      for (int method = 0; method <= 1; ++method) {
        for (int start = 1; start <= 2; ++start) {
          const Outcome o = Measure(*v.model, p, method, start, rounds);
          const CountingModel counting(*v.model);
          CoefficientBlock counted{};
          FitOnce(counting, p, method, start, counted);
          const Spread us = SpreadOf(o.rounds);
          const double ns_per_eval = us.median * 1000 / static_cast<double>(counting.count());
          FitStatus ignored;
          const double rss = SumOfSquares({*v.model, p.points()}, o.c, ignored);
          const std::string case_name = name + "/" + v.label + "/" + (method == 0 ? "LS" : "LM") +
                                        "/start" + std::to_string(start);
          Line("fit", case_name)
              .Number("status", o.summary.status.number, "%.0f")
              .Number("passes", o.summary.passes, "%.0f")
              .Number("distance", o.summary.distance, "%.7e")
              .Number("rss", rss, "%.7e")
              .Number("lre", strd::WorstLogRelativeError(p, o.c), "%.1f")
              .Figure("us", us, "%.2f")
              .Number("evals", static_cast<double>(counting.count()), "%.0f")
              .Number("ns_per_eval", ns_per_eval, "%.2f")
              .Number("vs_alone", ns_per_eval / alone.median, "%.2f")
              .Print();
          std::vector<double>& total = totals[v.formula.empty() ? "C++" : "FORMULA"];
          total.resize(o.rounds.size());
          for (size_t r = 0; r < o.rounds.size(); ++r) total[r] += o.rounds[r];
        }
      }
    }
  }
  for (const auto& [kind, total] : totals)
    Line("fit", "total/" + kind).Figure("us", SpreadOf(total), "%.1f").Print();
  return 0;
}

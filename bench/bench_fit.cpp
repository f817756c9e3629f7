// The fitting engines on the NIST StRD reference problems: for each problem,
// method and start, the status, the passes, the relative distance, the
// certified digits reached by the worst coefficient (LRE, capped at 11) and
// the time of one fit. F is evaluated by a hand-written C++ model and by the
// compiled FORMULA (and FORMULA_ALT where the problem gives one).

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "../tests/fit/StrdProblems.h"
#include "fit/CompiledFormulaModel.h"
#include "fit/LeastSquaresEngine.h"
#include "fit/LevenbergMarquardtEngine.h"
#include "fit/NormalEquations.h"
#include "formula/Compiler.h"

namespace {

using namespace korvelan;

struct Outcome {
  CoefficientBlock c{};
  EngineSummary summary;
  double micros = 0;
};

Outcome Fit(const FitModel& model, const strd::Problem& p, int method, int start) {
  Outcome o;
  int16_t m = 0;
  const AdjustedList adjusted = strd::AllAdjusted(p, m);
  constexpr int kRepeats = 20;
  const auto t0 = std::chrono::steady_clock::now();
  for (int r = 0; r < kRepeats; ++r) {
    o.c = strd::StartBlock(p, start);
    if (method == 0)
      o.summary = LeastSquaresEngine({model, p.points()}, o.c, {adjusted, m, 20});
    else
      o.summary = LevenbergMarquardtEngine({model, p.points()}, o.c, {adjusted, m, 100});
  }
  const auto t1 = std::chrono::steady_clock::now();
  o.micros = std::chrono::duration<double, std::micro>(t1 - t0).count() / kRepeats;
  return o;
}

}  // namespace

int main() {
  std::printf("%-9s %-6s %-5s %-6s %6s %6s %14s %14s %5s %10s\n", "problem", "model", "method",
              "start", "status", "passes", "distance", "RSS", "LRE", "us/fit");
  for (const std::string& name : strd::ProblemNames()) {
    strd::Problem p;
    if (!strd::LoadProblem(strd::ProblemPath(name), p)) {
      std::printf("%-9s cannot be read from %s\n", name.c_str(), strd::ProblemPath(name).c_str());
      return 1;
    }
    const auto hand = strd::HandModel(name);
    const CompiledFormulaModel compiled;
    struct Variant {
      const char* label;
      const FitModel* model;
      std::string formula;  // compiled before the runs; empty for C++
    };
    std::vector<Variant> variants = {{"C++", hand.get(), ""}, {"FORM", &compiled, p.formula}};
    if (!p.formula_alt.empty()) variants.push_back({"ALT", &compiled, p.formula_alt});
    for (Variant& v : variants) {
      if (!v.formula.empty()) {
        int16_t count = 0, error = 0;
        CompileFunction(v.formula, count, error);
        if (error != 0) {
          std::printf("%-9s %-6s does not compile: error %d\n", name.c_str(), v.label, error);
          continue;
        }
      }
      for (int method = 0; method <= 1; ++method) {
        for (int start = 1; start <= 2; ++start) {
          const Outcome o = Fit(*v.model, p, method, start);
          int16_t ignored = 0;
          const double rss = SumOfSquares({*v.model, p.points()}, o.c, ignored);
          std::printf("%-9s %-6s %-6s %-6d %6d %6d %14.7e %14.7e %5.1f %10.1f\n", name.c_str(),
                      v.label, method == 0 ? "LS" : "LM", start, o.summary.status, o.summary.passes,
                      o.summary.distance, rss, strd::WorstLogRelativeError(p, o.c), o.micros);
        }
      }
    }
    std::printf("%-9s certified RSS %.10e\n", name.c_str(), p.certified_rss);
  }
  return 0;
}

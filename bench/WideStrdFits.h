#pragma once
// The 26 NIST StRD problems (WideStrd.h) as the engine's curve problems,
// for the benchmarks that fit them through the wide form. (The peers read
// WideStrd.h alone: they are built without the program's code.)

#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "WideStrd.h"
#include "fit/CurveFitProblem.h"
#include "fit/WideFormulaModel.h"
#include "formula/WideFormula.h"

namespace korvelan::widestrd {

// Calls each(p, start, index, problem, begin) for every problem from both of
// its starts: the model's coefficient index[k] is NIST's p.parameters[k]
// (found by name), begin the start in the model's order. A problem that
// cannot be read or compiled is said as `bench`'s line and skipped.
template <typename Each>
void ForEachFit(const char* bench, Each each) {
  for (const auto& [name, text] : WideFormulas()) {
    Problem p;
    WideFormula formula;
    if (!Load(name, text, p) || CompileWideFormula(text, formula).number != 0) {
      std::printf("bench=%s case=%s error=unreadable\n", bench, name.c_str());
      continue;
    }
    const WideFormulaModel model(formula);
    std::vector<size_t> index;
    for (const Parameter& q : p.parameters)
      index.push_back(FindCoefficient(formula, q.name).value_or(0));
    const CurveSet set{FitPoints{p.x, p.y}, {}};
    const CurveFitProblem problem{model, std::span<const CurveSet>(&set, 1)};
    for (int start = 1; start <= 2; ++start) {
      std::vector<double> begin(model.CoefficientCount());
      for (size_t k = 0; k < p.parameters.size(); ++k)
        begin[index[k]] = start == 1 ? p.parameters[k].start1 : p.parameters[k].start2;
      each(static_cast<const Problem&>(p), start, static_cast<const std::vector<size_t>&>(index),
           problem, static_cast<const std::vector<double>&>(begin));
    }
  }
}

}  // namespace korvelan::widestrd

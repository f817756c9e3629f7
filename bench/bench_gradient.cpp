// Speed of the exact-derivative evaluation (EvaluateFormulaGradient) against
// one plain evaluation (EvaluateFormula) of the same formula and inputs, in
// ns per point (medians of the rounds, with min and max), with every
// partial wanted ("all", as the statistics ask) and with those of A and B
// only ("two", as a fit of two adjusted coefficients asks). Then the column
// forms (EvaluateColumn, EvaluateGradientColumn) over 1000 points against
// the same calls point by point: "bench=column", ns per point. Then the
// wide form's column (EvaluateWideColumn) of the same formula against the
// program's, both with the values only and with the partials of every
// coefficient ("all", no dF/dX) and of A and B ("two"): "bench=wide", ns per
// point; and the wide form on its own with 16 and 64 named coefficients.
//
//   bench_gradient [milliseconds per measurement, default 700]

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "BenchStats.h"
#include "formula/ColumnEvaluation.h"
#include "formula/Compiler.h"
#include "formula/Evaluator.h"
#include "formula/FormulaGradient.h"
#include "formula/WideFormula.h"

using namespace korvelan;

namespace {

// The formulas of bench_formula.
struct GradientCase {
  const char* name;
  const char* text;
};
const GradientCase kCases[] = {
    {"linear", "A*X+B"},
    {"decay", "A*EXP(-B*X)+C"},
    {"waves", "A*SIN(B*X+C)+D*COS(E*X)+F"},
    {"rational", "(A+B*X+C*X**2)/(1+D*X+E*X**2)"},
    {"mixed",
     "A*SQRT(ABS(X))+B*LN(1+X**2)-C*ATAN(X/D)+E*X**3/(10+EXP(-X))+F*COSH(X/"
     "10)**0.5+SIN(X)**2-TANH(X)*X**2"},
    {"gaussian", "A*EXP(-((X-B)/C)**2)"},
    {"rational32", "(A+B*X+C*X**2+D*X**3)/(1+E*X+F*X**2)"},
    {"three_exp", "A*EXP(-B*X)+C*EXP(-D*X)+E*EXP(-F*X)"},
    {"power_law", "A*X**B"},
    {"sine", "A*SIN(B*X+C)"},
    {"chwirut", "EXP(-A*X)/(B+C*X)"},  // the model of the StRD problem Chwirut2
};

struct Wanted {
  const char* suffix;
  PartialMask mask;
};
const Wanted kWanted[] = {
    {"all", kAllPartials},
    {"two", static_cast<PartialMask>(CoefficientPartial(1) | CoefficientPartial(2))},
};

const double kBlock[6] = {1.5, 0.3, -0.7, 0.25, 0.1, 2.0};

[[gnu::noinline]] double Value(double x) {
  int16_t error = 0;
  return EvaluateFormula(TheCompiledFormula(), 0, x, kBlock, error);
}

[[gnu::noinline]] double Gradient(double x, PartialMask mask) {
  int16_t error = 0;
  const FormulaGradient g =
      EvaluateFormulaGradient(TheCompiledFormula(), 0, x, kBlock, mask, error);
  return g.value + g.coefficient[1] + g.coefficient[2] + g.x;
}

// The column forms of one case against the scalar calls: values, then the
// gradient for each wanted set.
void MeasureColumns(const char* name, const std::vector<double>& xs, int rounds, int slice_ms) {
  std::vector<double> values(xs.size());
  std::array<std::vector<double>, kDualParts> storage;
  for (auto& column : storage) column.assign(xs.size(), 0);
  size_t index = 0;
  int16_t error = 0;
  std::vector<double> column_ns, scalar_ns;
  for (int round = 0; round < rounds; ++round) {
    column_ns.push_back(bench::NanosecondsPerUnit(xs.size(), slice_ms, [&] {
      EvaluateColumn(TheCompiledFormula(), xs, kBlock, values, index, error);
      bench::g_sink = values[0];
    }));
    scalar_ns.push_back(bench::NanosecondsPerCall(xs, slice_ms, [](double x) { return Value(x); }));
  }
  const bench::Spread c = bench::SpreadOf(column_ns), v = bench::SpreadOf(scalar_ns);
  bench::Line("column", std::string(name) + "_values")
      .Figure("column_ns", c, "%.1f")
      .Number("scalar_ns", v.median, "%.1f")
      .Number("speedup", v.median / c.median, "%.2f")
      .Print();
  for (const Wanted& w : kWanted) {
    PartialColumns partials;
    for (int p = 0; p < kDualParts; ++p)
      if ((w.mask >> p & 1) != 0) partials.column[p] = storage[p].data();
    column_ns.clear();
    scalar_ns.clear();
    for (int round = 0; round < rounds; ++round) {
      column_ns.push_back(bench::NanosecondsPerUnit(xs.size(), slice_ms, [&] {
        EvaluateGradientColumn(TheCompiledFormula(), xs, kBlock, partials, values, index, error);
        bench::g_sink = values[0];
      }));
      scalar_ns.push_back(
          bench::NanosecondsPerCall(xs, slice_ms, [&](double x) { return Gradient(x, w.mask); }));
    }
    const bench::Spread g = bench::SpreadOf(column_ns), s = bench::SpreadOf(scalar_ns);
    bench::Line("column", std::string(name) + "_" + w.suffix)
        .Figure("column_ns", g, "%.1f")
        .Number("scalar_ns", s.median, "%.1f")
        .Number("speedup", s.median / g.median, "%.2f")
        .Print();
  }
}

// The wide form's column of `wide` with the partials `columns` against the
// program's column with `mask` (the program's formula compiled already, or
// none): ns per point over xs.
void MeasureWide(const std::string& name, const WideFormula& wide, std::span<const double> p,
                 const std::vector<size_t>& columns, PartialMask mask, bool with_program,
                 const std::vector<double>& xs, int rounds, int slice_ms) {
  std::vector<double> values(xs.size());
  std::vector<double> jacobian(columns.size() * xs.size());
  std::array<std::vector<double>, kDualParts> storage;
  PartialColumns partials;
  for (int k = 0; k < kDualParts; ++k) {
    storage[k].assign(xs.size(), 0);
    if ((mask >> k & 1) != 0) partials.column[k] = storage[k].data();
  }
  const WideColumnJacobian wide_partials{columns, jacobian, xs.size()};
  size_t index = 0;
  int16_t error = 0;
  EvaluateWideColumn(wide, xs, p, wide_partials, values, index, error);
  if (error != 0 || index != xs.size()) {
    std::printf("bench=wide case=%s error=%d index=%zu\n", name.c_str(), error, index);
    std::exit(1);
  }
  std::vector<double> wide_ns, program_ns;
  for (int round = 0; round < rounds; ++round) {
    wide_ns.push_back(bench::NanosecondsPerUnit(xs.size(), slice_ms, [&] {
      EvaluateWideColumn(wide, xs, p, wide_partials, values, index, error);
      bench::g_sink = values[0];
    }));
    if (with_program)
      program_ns.push_back(bench::NanosecondsPerUnit(xs.size(), slice_ms, [&] {
        EvaluateGradientColumn(TheCompiledFormula(), xs, kBlock, partials, values, index, error);
        bench::g_sink = values[0];
      }));
  }
  const bench::Spread w = bench::SpreadOf(wide_ns);
  bench::Line line("wide", name);
  line.Figure("wide_ns", w, "%.1f");
  if (with_program) {
    const bench::Spread g = bench::SpreadOf(program_ns);
    line.Number("program_ns", g.median, "%.1f").Number("ratio", w.median / g.median, "%.2f");
  }
  line.Number("coefficients", static_cast<double>(wide.CoefficientCount()), "%.0f")
      .Number("partials", static_cast<double>(columns.size()), "%.0f")
      .Print();
}

// The program's formula of one case in the wide form, against the program.
void MeasureWideOfCase(const GradientCase& c, const std::vector<double>& xs, int rounds,
                       int slice_ms) {
  WideFormula wide;
  if (CompileWideFormula(c.text, wide).number != 0) {
    std::printf("bench=wide case=%s compile_error\n", c.name);
    std::exit(1);
  }
  const std::span<const double> p(kBlock, wide.CoefficientCount());
  std::vector<size_t> all;
  unsigned all_mask = 0;
  for (size_t k = 0; k < wide.CoefficientCount(); ++k) {
    all.push_back(k);
    all_mask |= CoefficientPartial(static_cast<int>(k + 1));
  }
  const std::string name = c.name;
  MeasureWide(name + "_values", wide, p, {}, 0, true, xs, rounds, slice_ms);
  MeasureWide(name + "_all", wide, p, all, static_cast<PartialMask>(all_mask), true, xs, rounds,
              slice_ms);
  MeasureWide(name + "_two", wide, p, {0, 1}, kWanted[1].mask, true, xs, rounds, slice_ms);
}

// Formulas only the wide form holds: sums of n named terms k_i * X**i / (1 + X).
void MeasureWideOnly(const std::vector<double>& xs, int rounds, int slice_ms) {
  for (int n : {16, 64}) {
    std::string text;
    for (int i = 0; i < n; ++i)
      text += (i == 0 ? "" : "+") + std::string("k") + std::to_string(i) + "*X**" +
              std::to_string(i % 5) + "/(1+X)";
    WideFormula wide;
    if (CompileWideFormula(text, wide).number != 0) std::exit(1);
    const std::vector<double> p(static_cast<size_t>(n), 0.5);
    std::vector<size_t> all;
    for (int k = 0; k < n; ++k) all.push_back(static_cast<size_t>(k));
    const std::string name = "terms" + std::to_string(n);
    MeasureWide(name + "_values", wide, p, {}, 0, false, xs, rounds, slice_ms);
    MeasureWide(name + "_all", wide, p, all, 0, false, xs, rounds, slice_ms);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int budget_ms = argc > 1 ? std::max(10, std::atoi(argv[1])) : 700;
  std::vector<double> xs;
  for (int i = 0; i < 1000; ++i) xs.push_back(0.01 + i * 0.01);
  const int rounds = bench::kMinRounds;
  const int slice_ms = std::max(1, budget_ms / rounds);

  for (const GradientCase& c : kCases) {
    std::string text = c.text;
    int16_t count = 0;
    int16_t error = 0;
    CompileFunction(text, count, error);
    if (error != 0) {
      std::printf("bench=gradient case=%s compile_error=%d\n", c.name, error);
      return 1;
    }
    // The value part must be the evaluator's before the speeds mean anything.
    for (double x : xs) {
      int16_t e = 0, ge = 0;
      const double v = EvaluateFormula(TheCompiledFormula(), 0, x, kBlock, e);
      const FormulaGradient g = EvaluateFormulaGradient(TheCompiledFormula(), 0, x, kBlock, ge);
      if (e != 0 || ge != 0 || g.value != v) {
        std::printf("bench=gradient case=%s mismatch x=%g error=%d gradient_error=%d\n", c.name, x,
                    e, ge);
        return 1;
      }
    }
    // The columns must give the scalar figures before their speeds mean
    // anything.
    {
      std::vector<double> values(xs.size()), partial_a(xs.size());
      PartialColumns partials;
      partials.column[1] = partial_a.data();
      size_t index = 0;
      EvaluateGradientColumn(TheCompiledFormula(), xs, kBlock, partials, values, index, error);
      for (size_t i = 0; i < xs.size(); ++i) {
        int16_t ge = 0;
        const FormulaGradient g = EvaluateFormulaGradient(TheCompiledFormula(), 0, xs[i], kBlock,
                                                          CoefficientPartial(1), ge);
        if (error != 0 || index != xs.size() || g.value != values[i] ||
            g.coefficient[1] != partial_a[i]) {
          std::printf("bench=column case=%s mismatch x=%g error=%d\n", c.name, xs[i], error);
          return 1;
        }
      }
    }
    for (const Wanted& w : kWanted) {
      // Both take turns in every round: the machine may be shared.
      std::vector<double> grad, eval;
      for (int round = 0; round < rounds; ++round) {
        grad.push_back(
            bench::NanosecondsPerCall(xs, slice_ms, [&](double x) { return Gradient(x, w.mask); }));
        eval.push_back(bench::NanosecondsPerCall(xs, slice_ms, [](double x) { return Value(x); }));
      }
      const bench::Spread s_grad = bench::SpreadOf(grad), s_eval = bench::SpreadOf(eval);
      bench::Line(std::string("gradient"), std::string(c.name) + "_" + w.suffix)
          .Figure("grad_ns", s_grad, "%.1f")
          .Number("eval_ns", s_eval.median, "%.1f")
          .Number("ratio", s_grad.median / s_eval.median, "%.2f")
          .Print();
    }
    MeasureColumns(c.name, xs, rounds, slice_ms);
    MeasureWideOfCase(c, xs, rounds, slice_ms);
  }
  MeasureWideOnly(xs, rounds, slice_ms);
  return 0;
}

// Speed of the formula evaluator: the same formulas and inputs through
//   ours      our compiler and evaluator (EvaluateFormula, as the fit calls it),
//   muparser  muparser (when the build found it),
//   cpp       plain hand-written C++,
//   floor     hand-written C++ with the program's own guarded operations
//             (GuardedFloor.h): what the evaluator cannot avoid doing,
// in ns per evaluation (medians of the rounds, with min and max), and the
// ratios ours/floor, ours/muparser, ours/cpp. Each evaluation goes through one
// call that is not inlined, for all four.
//
//   bench_formula [milliseconds per measurement, default 1400] [case...]
// (with names, only those cases)

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchStats.h"
#include "GuardedFloor.h"
#include "formula/CompiledFormula.h"
#include "formula/Compiler.h"
#include "formula/Evaluator.h"

#if KORVELAN_HAVE_MUPARSER
#include <muParser.h>
#endif

using namespace korvelan;

namespace {

// Six coefficients in the order A to F, so that k[0] is A and k[5] is F in each function below.
// None is zero, which matters where one is a divisor: C in gaussian and D in mixed. main fills xs.
struct Inputs {
  double block[6] = {1.5, 0.3, -0.7, 0.25, 0.1, 2.0};
  std::vector<double> xs;
};

using HandWritten = double (*)(double x, const double* k);

// ---- Plain C++ ----------------------------------------------------------

[[gnu::noinline]] double Linear(double x, const double* k) {
  return k[0] * x + k[1];
}
[[gnu::noinline]] double Decay(double x, const double* k) {
  return k[0] * std::exp(-k[1] * x) + k[2];
}
[[gnu::noinline]] double Waves(double x, const double* k) {
  return k[0] * std::sin(k[1] * x + k[2]) + k[3] * std::cos(k[4] * x) + k[5];
}
[[gnu::noinline]] double Rational(double x, const double* k) {
  return (k[0] + k[1] * x + k[2] * x * x) / (1 + k[3] * x + k[4] * x * x);
}
// Squares and cubes are plain products here and the power 0.5 is a sqrt, while MixedFloor sends
// them through Pow, so the two may differ in the last digits.
[[gnu::noinline]] double Mixed(double x, const double* k) {
  return k[0] * std::sqrt(std::fabs(x)) + k[1] * std::log(1 + x * x) - k[2] * std::atan(x / k[3]) +
         k[4] * x * x * x / (10 + std::exp(-x)) + k[5] * std::sqrt(std::cosh(x / 10)) +
         std::sin(x) * std::sin(x) - std::tanh(x) * x * x;
}
[[gnu::noinline]] double Gaussian(double x, const double* k) {
  const double u = (x - k[1]) / k[2];
  return k[0] * std::exp(-(u * u));
}
[[gnu::noinline]] double Rational32(double x, const double* k) {
  return (k[0] + k[1] * x + k[2] * x * x + k[3] * x * x * x) / (1 + k[4] * x + k[5] * x * x);
}
[[gnu::noinline]] double ThreeExp(double x, const double* k) {
  return k[0] * std::exp(-k[1] * x) + k[2] * std::exp(-k[3] * x) + k[4] * std::exp(-k[5] * x);
}
// std::pow with the fractional exponent B = 0.3 needs a base that is not negative; main supplies
// only x from 0.01 up.
[[gnu::noinline]] double PowerLaw(double x, const double* k) {
  return k[0] * std::pow(x, k[1]);
}
[[gnu::noinline]] double Sine(double x, const double* k) {
  return k[0] * std::sin(k[1] * x + k[2]);
}

// ---- The floor: the same with the program's guarded operations -----------

using floor::Guarded;

// The pattern of all the floor functions: Inputs tests x and the first `letters` coefficients, so
// its count must reach the highest k index used. Any error set on the way stays in g, and Final
// then turns the result into 0.
[[gnu::noinline]] double LinearFloor(double x, const double* k) {
  Guarded g;
  if (!g.Inputs(x, k, 2)) return 0;
  return g.Final(g.Add(g.Mul(k[0], x), k[1]));
}
// Only the sign of B changes before the product. Negation keeps the magnitude, so it needs no
// guarded operation of its own.
[[gnu::noinline]] double DecayFloor(double x, const double* k) {
  Guarded g;
  if (!g.Inputs(x, k, 3)) return 0;
  return g.Final(g.Add(g.Mul(k[0], g.Exp(g.Mul(-k[1], x))), k[2]));
}
[[gnu::noinline]] double WavesFloor(double x, const double* k) {
  Guarded g;
  if (!g.Inputs(x, k, 6)) return 0;
  const double s = g.Mul(k[0], g.Sin(g.Add(g.Mul(k[1], x), k[2])));
  const double c = g.Mul(k[3], g.Cos(g.Mul(k[4], x)));
  return g.Final(g.Add(g.Add(s, c), k[5]));
}
// The square of x is raised once and serves both numerator and denominator, although the formula
// text writes X**2 twice. It goes through Pow, not x * x, because the floor has to reproduce the
// evaluator's power.
[[gnu::noinline]] double RationalFloor(double x, const double* k) {
  Guarded g;
  if (!g.Inputs(x, k, 5)) return 0;
  const double x2 = g.Pow(x, 2);
  const double num = g.Add(g.Add(k[0], g.Mul(k[1], x)), g.Mul(k[2], x2));
  const double den = g.Add(g.Add(1, g.Mul(k[3], x)), g.Mul(k[4], x2));
  return g.Final(g.Div(num, den));
}
// The terms are added to r one by one, left to right as the formula lists them. Floating-point
// sums depend on their order, so regrouping them could move the result away from the evaluator's
// value.
[[gnu::noinline]] double MixedFloor(double x, const double* k) {
  Guarded g;
  if (!g.Inputs(x, k, 6)) return 0;
  const double x2 = g.Pow(x, 2);
  double r = g.Mul(k[0], g.Sqrt(g.Abs(x)));
  r = g.Add(r, g.Mul(k[1], g.Ln(g.Add(1, x2))));
  r = g.Sub(r, g.Mul(k[2], g.Atan(g.Div(x, k[3]))));
  r = g.Add(r, g.Div(g.Mul(k[4], g.Pow(x, 3)), g.Add(10, g.Exp(-x))));
  r = g.Add(r, g.Mul(k[5], g.Pow(g.Cosh(g.Div(x, 10)), 0.5)));
  r = g.Add(r, g.Pow(g.Sin(x), 2));
  r = g.Sub(r, g.Mul(g.Tanh(x), x2));
  return g.Final(r);
}
[[gnu::noinline]] double GaussianFloor(double x, const double* k) {
  Guarded g;
  if (!g.Inputs(x, k, 3)) return 0;
  const double u = g.Div(g.Sub(x, k[1]), k[2]);
  // The minus applies after the square. At x = 1.7, u = (1.7 - 0.3) / -0.7 = -2, its square is 4
  // and the exponent is -4; negating u first would give +4 and a growing curve.
  return g.Final(g.Mul(k[0], g.Exp(-g.Pow(u, 2))));
}
[[gnu::noinline]] double Rational32Floor(double x, const double* k) {
  Guarded g;
  if (!g.Inputs(x, k, 6)) return 0;
  const double x2 = g.Pow(x, 2);
  const double num =
      g.Add(g.Add(g.Add(k[0], g.Mul(k[1], x)), g.Mul(k[2], x2)), g.Mul(k[3], g.Pow(x, 3)));
  const double den = g.Add(g.Add(1, g.Mul(k[4], x)), g.Mul(k[5], x2));
  return g.Final(g.Div(num, den));
}
[[gnu::noinline]] double ThreeExpFloor(double x, const double* k) {
  Guarded g;
  if (!g.Inputs(x, k, 6)) return 0;
  double r = g.Mul(k[0], g.Exp(g.Mul(-k[1], x)));
  r = g.Add(r, g.Mul(k[2], g.Exp(g.Mul(-k[3], x))));
  r = g.Add(r, g.Mul(k[4], g.Exp(g.Mul(-k[5], x))));
  return g.Final(r);
}
[[gnu::noinline]] double PowerLawFloor(double x, const double* k) {
  Guarded g;
  if (!g.Inputs(x, k, 2)) return 0;
  return g.Final(g.Mul(k[0], g.Pow(x, k[1])));
}
[[gnu::noinline]] double SineFloor(double x, const double* k) {
  Guarded g;
  if (!g.Inputs(x, k, 3)) return 0;
  return g.Final(g.Mul(k[0], g.Sin(g.Add(g.Mul(k[1], x), k[2]))));
}

// One function written four ways: two texts and two C++ functions. They must stay mathematically
// equal and use the same letters for the same k indexes, or the comparison in main reports a
// difference and the ratios mean nothing.
struct FormulaCase {
  const char* name;
  const char* ours;
  const char* muparser;
  HandWritten hand;
  HandWritten floor;
  const char* kind;  // "functions" (dominated by EXP, SIN, ...), "arithmetic", "power"
};

// The muparser texts use lower-case function names and ^ for **. In gaussian, extra parentheses
// close the square before the minus is applied. The name is what the command line selects by and
// what the output line carries.
const FormulaCase kCases[] = {
    {"linear", "A*X+B", "A*X+B", Linear, LinearFloor, "arithmetic"},
    {"decay", "A*EXP(-B*X)+C", "A*exp(-B*X)+C", Decay, DecayFloor, "functions"},
    {"waves", "A*SIN(B*X+C)+D*COS(E*X)+F", "A*sin(B*X+C)+D*cos(E*X)+F", Waves, WavesFloor,
     "functions"},
    {"rational", "(A+B*X+C*X**2)/(1+D*X+E*X**2)", "(A+B*X+C*X^2)/(1+D*X+E*X^2)", Rational,
     RationalFloor, "power"},
    {"mixed",
     "A*SQRT(ABS(X))+B*LN(1+X**2)-C*ATAN(X/D)+E*X**3/(10+EXP(-X))+F*COSH(X/"
     "10)**0.5+SIN(X)**2-TANH(X)*X**2",
     "A*sqrt(abs(X))+B*ln(1+X^2)-C*atan(X/D)+E*X^3/(10+exp(-X))+F*cosh(X/"
     "10)^0.5+sin(X)^2-tanh(X)*X^2",
     Mixed, MixedFloor, "power"},
    {"gaussian", "A*EXP(-((X-B)/C)**2)", "A*exp(-(((X-B)/C)^2))", Gaussian, GaussianFloor, "power"},
    {"rational32", "(A+B*X+C*X**2+D*X**3)/(1+E*X+F*X**2)", "(A+B*X+C*X^2+D*X^3)/(1+E*X+F*X^2)",
     Rational32, Rational32Floor, "power"},
    {"three_exp", "A*EXP(-B*X)+C*EXP(-D*X)+E*EXP(-F*X)", "A*exp(-B*X)+C*exp(-D*X)+E*exp(-F*X)",
     ThreeExp, ThreeExpFloor, "functions"},
    {"power_law", "A*X**B", "A*X^B", PowerLaw, PowerLawFloor, "power"},
    {"sine", "A*SIN(B*X+C)", "A*sin(B*X+C)", Sine, SineFloor, "functions"},
};

[[gnu::noinline]] double Ours(double x, const double* block) {
  int16_t error = 0;
  return EvaluateFormula(TheCompiledFormula(), 0, x, block, error);
}

// The evaluator gives 0 for EXP below -80 (about 1.8E-35) and for a value
// below 1E-36: no difference there.
double RelativeDifference(double a, double b) {
  // At x = 10 gaussian has an exponent near -192: the evaluator gives 0 and plain C++ about 1E-83.
  // Without this line that would count as a relative difference of 1.
  if (a == 0 && std::fabs(b) < 1e-33) return 0;
  // The difference is relative to b, the reference; the 1e-300 avoids a division by zero when b is
  // 0.
  return std::fabs(a - b) / std::max(1e-300, std::fabs(b));
}

}  // namespace

int main(int argc, char** argv) {
  const int budget_ms = argc > 1 ? std::max(10, std::atoi(argv[1])) : 1400;
  Inputs in;
  for (int i = 0; i < 1000; ++i) in.xs.push_back(0.01 + i * 0.01);
  const int rounds = bench::kMinRounds;

  for (const FormulaCase& c : kCases) {
    if (argc > 2 && std::find_if(argv + 2, argv + argc, [&](const char* name) {
                      return std::string(name) == c.name;
                    }) == argv + argc)
      continue;
    std::string text = c.ours;
    int16_t count = 0;
    int16_t error = 0;
    CompileFunction(text, count, error);
    if (error != 0) {
      std::printf("bench=formula case=%s compile_error=%d\n", c.name, error);
      return 1;
    }
    // All must agree before their speeds mean anything; the floor must give
    // the evaluator's very value.
    double worst = 0, worst_floor = 0;
    for (double x : in.xs) {
      int16_t e = 0;
      const double ours = EvaluateFormula(TheCompiledFormula(), 0, x, in.block, e);
      if (e != 0) {
        std::printf("bench=formula case=%s runtime_error=%d x=%g\n", c.name, e, x);
        return 1;
      }
      worst = std::max(worst, RelativeDifference(ours, c.hand(x, in.block)));
      worst_floor = std::max(worst_floor, RelativeDifference(ours, c.floor(x, in.block)));
    }

#if KORVELAN_HAVE_MUPARSER
    mu::Parser parser;
    double vars[7];
    const char* names[] = {"A", "B", "C", "D", "E", "F"};
    for (int i = 0; i < 6; ++i) {
      vars[i] = in.block[i];
      parser.DefineVar(names[i], &vars[i]);
    }
    parser.DefineVar("X", &vars[6]);
    parser.SetExpr(c.muparser);
    for (double x : in.xs) {
      vars[6] = x;
      worst = std::max(worst, RelativeDifference(parser.Eval(), c.hand(x, in.block)));
    }
#endif
    // The machine may be shared: the four take turns in every round.
    const int slice_ms = std::max(1, budget_ms / rounds);
    std::vector<double> ours, hand, floor_ns, mu;
    for (int round = 0; round < rounds; ++round) {
      ours.push_back(
          bench::NanosecondsPerCall(in.xs, slice_ms, [&](double x) { return Ours(x, in.block); }));
      hand.push_back(bench::NanosecondsPerCall(in.xs, slice_ms,
                                               [&](double x) { return c.hand(x, in.block); }));
      floor_ns.push_back(bench::NanosecondsPerCall(in.xs, slice_ms,
                                                   [&](double x) { return c.floor(x, in.block); }));
#if KORVELAN_HAVE_MUPARSER
      mu.push_back(bench::NanosecondsPerCall(in.xs, slice_ms, [&](double x) {
        vars[6] = x;
        return parser.Eval();
      }));
#endif
    }
    const bench::Spread s_ours = bench::SpreadOf(ours), s_hand = bench::SpreadOf(hand),
                        s_floor = bench::SpreadOf(floor_ns), s_mu = bench::SpreadOf(mu);
    bench::Line line("formula", c.name);
    line.Text("kind", c.kind)
        .Number("codes", TheCompiledFormula().CodeLength, "%.0f")
        .Figure("ours_ns", s_ours, "%.1f")
        .Figure("floor_ns", s_floor, "%.1f")
        .Figure("cpp_ns", s_hand, "%.1f");
    if (!mu.empty()) line.Figure("muparser_ns", s_mu, "%.1f");
    line.Number("ours_floor", s_ours.median / s_floor.median, "%.2f")
        .Number("ours_cpp", s_ours.median / s_hand.median, "%.2f");
    if (!mu.empty()) line.Number("ours_muparser", s_ours.median / s_mu.median, "%.2f");
    line.Number("max_rel_diff", worst, "%.1e").Number("floor_rel_diff", worst_floor, "%.1e");
    line.Print();
  }
  return 0;
}

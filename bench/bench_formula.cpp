// Speed of the formula evaluator: the same formulas and inputs through
//   (1) our compiler and evaluator (EvaluateFormula, as the fit calls it),
//   (2) muparser (when the build found it),
//   (3) hand-written C++,
// in ns per evaluation, with the ratios. Each evaluation goes through one
// call that is not inlined, for all three.
//
//   bench_formula [milliseconds per measurement, default 1400]

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "formula/CompiledFormula.h"
#include "formula/Compiler.h"
#include "formula/Evaluator.h"

#if KORVELAN_HAVE_MUPARSER
#include <muParser.h>
#endif

using namespace korvelan;

namespace {

volatile double g_sink;
// Measurements per formula and implementation; the best one counts.
constexpr int kRounds = 7;

struct Inputs {
  double block[6] = {1.5, 0.3, -0.7, 0.25, 0.1, 2.0};
  std::vector<double> xs;
};

using HandWritten = double (*)(double x, const double* k);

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

[[gnu::noinline]] double Mixed(double x, const double* k) {
  return k[0] * std::sqrt(std::fabs(x)) + k[1] * std::log(1 + x * x) - k[2] * std::atan(x / k[3]) +
         k[4] * x * x * x / (10 + std::exp(-x)) + k[5] * std::sqrt(std::cosh(x / 10)) +
         std::sin(x) * std::sin(x) - std::tanh(x) * x * x;
}

struct FormulaCase {
  const char* name;
  const char* ours;
  const char* muparser;
  HandWritten hand;
  bool plain;  // no function calls: the interpreter's overhead shows in full
};

const FormulaCase kCases[] = {
    {"linear", "A*X+B", "A*X+B", Linear, true},
    {"decay", "A*EXP(-B*X)+C", "A*exp(-B*X)+C", Decay, false},
    {"waves", "A*SIN(B*X+C)+D*COS(E*X)+F", "A*sin(B*X+C)+D*cos(E*X)+F", Waves, false},
    {"rational", "(A+B*X+C*X**2)/(1+D*X+E*X**2)", "(A+B*X+C*X^2)/(1+D*X+E*X^2)", Rational, true},
    {"mixed",
     "A*SQRT(ABS(X))+B*LN(1+X**2)-C*ATAN(X/D)+E*X**3/(10+EXP(-X))+F*COSH(X/"
     "10)**0.5+SIN(X)**2-TANH(X)*X**2",
     "A*sqrt(abs(X))+B*ln(1+X^2)-C*atan(X/D)+E*X^3/(10+exp(-X))+F*cosh(X/"
     "10)^0.5+sin(X)^2-tanh(X)*X^2",
     Mixed, false},
};

// Runs `evaluate` over all inputs until `budget_ms` has passed; ns per call.
template <typename Evaluate>
double NanosecondsPerEvaluation(const Inputs& in, int budget_ms, Evaluate evaluate) {
  using Clock = std::chrono::steady_clock;
  const auto budget = std::chrono::milliseconds(budget_ms);
  uint64_t calls = 0;
  const auto start = Clock::now();
  auto now = start;
  do {
    double sum = 0;
    for (double x : in.xs) sum += evaluate(x);
    g_sink = sum;
    calls += in.xs.size();
    now = Clock::now();
  } while (now - start < budget);
  return std::chrono::duration<double, std::nano>(now - start).count() / static_cast<double>(calls);
}

[[gnu::noinline]] double Ours(double x, const double* block) {
  int16_t error = 0;
  return EvaluateFormula(0, x, block, error);
}

}  // namespace

int main(int argc, char** argv) {
  const int budget_ms = argc > 1 ? std::max(10, std::atoi(argv[1])) : 1400;
  Inputs in;
  for (int i = 0; i < 1000; ++i) in.xs.push_back(0.01 + i * 0.01);

  std::printf("formula evaluation, ns per evaluation (%d x values, best of %d rounds in %d ms)\n",
              static_cast<int>(in.xs.size()), kRounds, budget_ms);
  std::printf("%-10s %5s %9s %9s %9s %11s %11s  %s\n", "formula", "codes", "ours", "muparser",
              "C++", "ours/mupar", "ours/C++", "max rel. difference");

  for (const FormulaCase& c : kCases) {
    std::string text = c.ours;
    int16_t count = 0;
    int16_t error = 0;
    CompileFunction(text, count, error);
    if (error != 0) {
      std::printf("%s: compile error %d\n", c.name, error);
      return 1;
    }
    // The three must agree before their speeds mean anything.
    double worst = 0;
    for (double x : in.xs) {
      int16_t e = 0;
      const double ours = EvaluateFormula(0, x, in.block, e);
      const double hand = c.hand(x, in.block);
      if (e != 0) {
        std::printf("%s: run-time error %d at x = %g\n", c.name, e, x);
        return 1;
      }
      worst = std::max(worst, std::fabs(ours - hand) / std::max(1e-300, std::fabs(hand)));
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
      const double hand = c.hand(x, in.block);
      worst = std::max(worst, std::fabs(parser.Eval() - hand) / std::max(1e-300, std::fabs(hand)));
    }
#endif
    // The machine may be shared: the three take turns, and the best round
    // of each counts.
    const int slice_ms = std::max(1, budget_ms / kRounds);
    double ns_ours = 1e300;
    double ns_hand = 1e300;
    double ns_mu = 0;
    for (int round = 0; round < kRounds; ++round) {
      ns_ours = std::min(ns_ours, NanosecondsPerEvaluation(
                                      in, slice_ms, [&](double x) { return Ours(x, in.block); }));
      ns_hand = std::min(ns_hand, NanosecondsPerEvaluation(
                                      in, slice_ms, [&](double x) { return c.hand(x, in.block); }));
#if KORVELAN_HAVE_MUPARSER
      const double mu_round = NanosecondsPerEvaluation(in, slice_ms, [&](double x) {
        vars[6] = x;
        return parser.Eval();
      });
      ns_mu = round == 0 ? mu_round : std::min(ns_mu, mu_round);
#endif
    }
    char mu_text[32] = "-";
    char ratio_mu[32] = "-";
    if (ns_mu > 0) {
      std::snprintf(mu_text, sizeof mu_text, "%.1f", ns_mu);
      std::snprintf(ratio_mu, sizeof ratio_mu, "%.2f", ns_ours / ns_mu);
    }
    std::printf("%-10s %5d %9.1f %9s %9.1f %11s %11.2f  %.1e%s\n", c.name,
                TheCompiledFormula().CodeLength, ns_ours, mu_text, ns_hand, ratio_mu,
                ns_ours / ns_hand, worst, c.plain ? "  (plain)" : "");
  }
  return 0;
}

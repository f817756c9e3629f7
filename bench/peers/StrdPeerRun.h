#pragma once
// What the compiled peers of bench_speed share: each fits the hand-written
// models of StrdModels.h to the 26 NIST problems from both starts and prints
//   bench=speed case=NAME/startK tool=TOOL status= us= us_min= us_max= iterations= lre=
// us: one fit, the median of the rounds; lre: the certified digits of the
// worst coefficient (0 for a failed fit), as bench_wide counts them.
//   PROGRAM [NAME [K]]   one problem (and one start), or all of them
//   PROGRAM --check      only the check of the hand-written models (exit 1 if wrong)

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "../SpeedCase.h"
#include "StrdModels.h"

namespace korvelan::peers {

struct PeerResult {
  bool ok = false;
  int iterations = 0;
  std::vector<double> b;
};

inline double WorstDigits(const PeerResult& r, const widestrd::Problem& p) {
  if (!r.ok || r.b.size() != p.parameters.size()) return 0;
  double lre = 11;
  for (size_t k = 0; k < r.b.size(); ++k)
    lre = std::min(lre, widestrd::LogRelativeError(r.b[k], p.parameters[k].certified));
  return lre;
}

// NIST's certified residual sum of squares of NAME.txt; 0 when absent.
inline double CertifiedSumOfSquares(const std::string& name) {
  std::ifstream in(widestrd::DataDir() + name + ".txt");
  std::string key;
  double rss = 0;
  while (in >> key)
    if (key == "RESIDUAL_SUM_OF_SQUARES:" && in >> rss) return rss;
  return 0;
}

// The hand-written model at NIST's certified values gives the certified sum
// of squares to 1e-6: a wrong model would make a peer fast and wrong. Below
// 1e-18 (Lanczos1's, 1.4e-25, made from the exact model), 11-digit values
// leave residuals of 1e-11: the sum need only stay that small.
template <typename Model>
bool ModelMatchesCertified(const widestrd::Problem& p) {
  std::vector<double> b;
  for (const widestrd::Parameter& q : p.parameters) b.push_back(q.certified);
  double rss = 0;
  for (size_t i = 0; i < p.x.size(); ++i) {
    const double r = Model::template Value<double>(b.data(), p.x[i]) - p.y[i];
    rss += r * r;
  }
  constexpr double kUnreachable = 1e-18;
  const double certified = CertifiedSumOfSquares(p.name);
  if (certified < kUnreachable) return rss < kUnreachable;
  return std::abs(rss - certified) <= 1e-6 * certified;
}

// Every model against its problems' certified sum of squares; the wrong ones
// printed. True when all agree.
inline bool ModelsMatchCertified(const char* tool) {
  bool all = true;
  VisitStrdModels([&]<typename Model>(const char* name) {
    widestrd::Problem p;
    if (widestrd::Load(name, "", p) &&
        p.parameters.size() == static_cast<size_t>(Model::kParameters) &&
        ModelMatchesCertified<Model>(p))
      return;
    std::printf("bench=speed case=%s tool=%s error=model\n", name, tool);
    all = false;
  });
  return all;
}

// `PROGRAM --check`: the models' check alone (for ctest), its exit code.
inline bool CheckOnly(int argc, char** argv) {
  return argc > 1 && std::string(argv[1]) == "--check";
}

// fit(problem, start) -> PeerResult, for one model type: `fit` is a generic
// lambda called as fit.template operator()<Model>(problem, start); then
// evaluation.template operator()<Model>(problem, start) gives a callable
// that evaluates the residuals at the start, with the Jacobian (true) or
// without, for the line TOOL_eval (SpeedCase.h).
template <typename Fit, typename Evaluate>
int RunStrdPeer(const char* tool, int argc, char** argv, Fit&& fit, Evaluate&& evaluation) {
  if (CheckOnly(argc, argv)) return ModelsMatchCertified(tool) ? 0 : 1;
  const std::string only = argc > 1 ? argv[1] : "";
  const int only_start = argc > 2 ? std::atoi(argv[2]) : 0;
  bool found = only.empty();
  VisitStrdModels([&]<typename Model>(const char* name) {
    if (!only.empty() && only != name) return;
    found = true;
    widestrd::Problem p;
    if (!widestrd::Load(name, "", p) ||
        p.parameters.size() != static_cast<size_t>(Model::kParameters)) {
      std::printf("bench=speed case=%s tool=%s error=unreadable\n", name, tool);
      return;
    }
    if (!ModelMatchesCertified<Model>(p)) {
      std::printf("bench=speed case=%s tool=%s error=model\n", name, tool);
      return;
    }
    for (int start = 1; start <= 2; ++start) {
      if (only_start != 0 && start != only_start) continue;
      std::vector<double> begin;
      for (const widestrd::Parameter& q : p.parameters)
        begin.push_back(start == 1 ? q.start1 : q.start2);
      const PeerResult result = fit.template operator()<Model>(p, begin);
      const bench::Spread t = bench::TimedFits(
          p, [&] { bench::g_sink = fit.template operator()<Model>(p, begin).b[0]; });
      bench::PrintSpeed(p, start, tool, {result.ok, result.iterations, WorstDigits(result, p)}, t);
      auto evaluate = evaluation.template operator()<Model>(p, begin);
      bench::PrintEvaluation(
          p, start, (std::string(tool) + "_eval").c_str(), [&] { evaluate(true); },
          [&] { evaluate(false); });
    }
  });
  if (!found) std::printf("bench=speed case=%s tool=%s error=unknown\n", only.c_str(), tool);
  return found ? 0 : 1;
}

}  // namespace korvelan::peers

#pragma once
// The curves the uncertainties are checked on against the peers (scipy,
// lmfit): each written once in the wide formula language for our fit and
// once in numpy in tests/fit/uncertainty_reference.py, its points made from
// its true coefficients and a deterministic noise, fitted by the
// trust-region engine.

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "CurveTestSupport.h"
#include "fit/FitStatistics.h"
#include "fit/WideFormulaModel.h"
#include "fit/trust_region/TrustRegionFit.h"
#include "formula/WideFormula.h"

namespace korvelan::uncertaintytest {

struct PeerCurve {
  const char* name;     // the reference script's model
  const char* formula;  // the same F, coefficients in the same order
  std::vector<double> truth, start;
  double x_low, x_high;
  double noise;
};

inline const std::vector<PeerCurve>& PeerCurves() {
  static const std::vector<PeerCurve> curves = {
      {"expdecay", "A*EXP(-B*X)+C", {5, 0.8, 1}, {4, 1, 0.5}, 0, 6, 0.08},
      {"gauss", "A*EXP(-(X-M)^2/(2*S^2))+C", {4, 5, 1.2, 0.5}, {3.5, 4.7, 1, 0.3}, 0, 10, 0.1},
      {"logistic", "A/(1+EXP(-B*(X-C)))", {10, 1.5, 4}, {9, 1.2, 3.6}, 0, 8, 0.2},
      {"mm", "A*X/(B+X)", {2.5, 1.8}, {2, 1}, 0.2, 10, 0.04},
      {"sine", "A*SIN(B*X+C)", {2, 1.3, 0.4}, {1.8, 1.28, 0.3}, 0, 10, 0.15},
  };
  return curves;
}

// A curve's points, its fit and the fit's statistics. Not movable: the
// sets view its vectors.
struct FittedCurve {
  std::unique_ptr<WideFormulaModel> model;
  std::vector<double> x, y, sigma;
  std::vector<CurveSet> sets;
  std::vector<double> parameters;
  TrustRegionSummary summary;
  FitStatistics statistics;
  CurveFitProblem Problem() const { return CurveFitProblem{*model, sets}; }
};

// Evaluates the formula of `curve` at x with coefficients p.
inline double Value(const WideFormulaModel& model, double x, const std::vector<double>& p) {
  double v = 0;
  EXPECT_EQ(EvaluateWide(model.formula(), x, p, v), 0);
  return v;
}

// `n` points of `curve` over its range, with noise; with sigma when
// `weighted` (different per point, the noise scaled to it).
inline std::unique_ptr<FittedCurve> FitCurve(const PeerCurve& curve, int n, bool weighted,
                                             uint64_t seed = 7) {
  auto fitted = std::make_unique<FittedCurve>();
  WideFormula formula;
  EXPECT_EQ(CompileWideFormula(curve.formula, formula).number, 0) << curve.formula;
  fitted->model = std::make_unique<WideFormulaModel>(std::move(formula));
  curvetest::Noise noise(seed);
  for (int i = 0; i < n; ++i) {
    const double x = curve.x_low + (curve.x_high - curve.x_low) * i / (n - 1);
    const double s = weighted ? curve.noise * (0.5 + (i % 3) * 0.5) : curve.noise;
    fitted->x.push_back(x);
    fitted->y.push_back(Value(*fitted->model, x, curve.truth) + noise.Next(s));
    if (weighted) fitted->sigma.push_back(s);
  }
  fitted->sets.push_back(CurveSet{FitPoints{fitted->x, fitted->y, fitted->sigma}, {}});
  fitted->parameters = curve.start;
  fitted->summary = TrustRegionFit(fitted->Problem(), fitted->parameters, TrustRegionOptions{});
  EXPECT_EQ(fitted->summary.status, EngineStatus(fitstatus::kConverged)) << curve.name;
  fitted->statistics = ComputeCurveStatistics(fitted->Problem(), fitted->parameters);
  return fitted;
}

// The reference script's lines for the curve's model, start and points.
inline std::string PeerInput(const PeerCurve& curve, const FittedCurve& fitted) {
  std::ostringstream in;
  in << "model " << curve.name << "\nstart";
  for (double v : curve.start) in << ' ' << curvetest::Exact(v);
  in << '\n';
  for (size_t i = 0; i < fitted.x.size(); ++i) {
    in << "point " << curvetest::Exact(fitted.x[i]) << ' ' << curvetest::Exact(fitted.y[i]);
    if (!fitted.sigma.empty()) in << ' ' << curvetest::Exact(fitted.sigma[i]);
    in << '\n';
  }
  return in.str();
}

}  // namespace korvelan::uncertaintytest

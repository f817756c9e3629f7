#pragma once
// The NIST StRD nonlinear regression problems kept as reference data (see
// the README beside them): their reader, hand-written C++ models with the
// evaluator's failure rules, and the log relative error that counts the
// certified digits a fit reaches. Shared by the reference test and the
// fitting benchmark.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "fit/FitProblem.h"

namespace korvelan::strd {

struct Parameter {
  char letter = 0;
  double start1 = 0, start2 = 0, certified = 0;
  double certified_sd = 0;  // the certified standard deviation
};

struct Problem {
  std::string name;
  std::string formula;      // in the program's formula language
  std::string formula_alt;  // the same function written otherwise, or empty
  std::vector<Parameter> parameters;
  double certified_rss = 0;
  double certified_residual_sd = 0;
  std::vector<double> x, y;
  FitPoints points() const { return FitPoints{x, y}; }
};

// Reads NAME.txt; false when the file is missing or malformed.
inline bool LoadProblem(const std::string& path, Problem& p) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  bool in_data = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    if (in_data) {
      if (line.rfind("END", 0) == 0) return p.x.size() == p.y.size() && !p.x.empty();
      double x = 0, y = 0;
      if (!(words >> x >> y)) return false;
      p.x.push_back(x);
      p.y.push_back(y);
      continue;
    }
    std::string key;
    words >> key;
    if (key == "NAME:") {
      words >> p.name;
    } else if (key == "FORMULA:") {
      words >> p.formula;
    } else if (key == "FORMULA_ALT:") {
      words >> p.formula_alt;
    } else if (key == "PARAM") {
      Parameter q;
      std::string nist;
      if (!(words >> q.letter >> nist >> q.start1 >> q.start2 >> q.certified >> q.certified_sd))
        return false;
      p.parameters.push_back(q);
    } else if (key == "RESIDUAL_SUM_OF_SQUARES:") {
      words >> p.certified_rss;
    } else if (key == "RESIDUAL_STANDARD_DEVIATION:") {
      words >> p.certified_residual_sd;
    } else if (key == "DATA:") {
      in_data = true;
    }
  }
  return false;
}

inline std::string ProblemPath(const std::string& name) {
  return std::string(KORVELAN_TEST_DATA_DIR) + "/strd/" + name + ".txt";
}

// The evaluator's rules that matter to these formulas: EXP above 80 is
// error 11, a division by 0 error 4, a result beyond 1e36 error 21.
inline double GuardedExp(double t, int16_t& error) {
  if (t > 80) {
    error = 11;
    return 0;
  }
  return std::exp(t);
}
inline double GuardedDivide(double a, double b, int16_t& error) {
  if (b == 0) {
    error = 4;
    return 0;
  }
  return a / b;
}
inline double GuardedResult(double v, int16_t& error) {
  if (std::abs(v) > 1e36) error = 21;
  return std::abs(v) < 1e-36 ? 0 : v;
}

// A*(1-EXP(-B*X))
class Misra1aModel : public FitModel {
 public:
  double Evaluate(double x, const double* c, int16_t& error) const override {
    error = 0;
    const double e = GuardedExp(-c[1] * x, error);
    return error ? 0 : GuardedResult(c[0] * (1 - e), error);
  }
};

// EXP(-A*X)/(B+C*X)
class Chwirut2Model : public FitModel {
 public:
  double Evaluate(double x, const double* c, int16_t& error) const override {
    error = 0;
    const double e = GuardedExp(-c[0] * x, error);
    if (error) return 0;
    const double q = GuardedDivide(e, c[1] + c[2] * x, error);
    return error ? 0 : GuardedResult(q, error);
  }
};

// A*(X**2+X*B)/(X**2+X*C+D)
class Mgh09Model : public FitModel {
 public:
  double Evaluate(double x, const double* c, int16_t& error) const override {
    error = 0;
    const double q = GuardedDivide(c[0] * (x * x + x * c[1]), x * x + x * c[2] + c[3], error);
    return error ? 0 : GuardedResult(q, error);
  }
};

// The NIST formula of every problem in plain C++ (b[0] is b1), for any
// floating type: long double checks the transcription of the data, double
// is the hand-written model of the problems that have no class above.
template <class T>
struct NistFormulas {
  static T Misra1a(const T* b, T x) { return b[0] * (1 - std::exp(-b[1] * x)); }
  static T Chwirut2(const T* b, T x) { return std::exp(-b[0] * x) / (b[1] + b[2] * x); }
  static T Mgh09(const T* b, T x) { return b[0] * (x * x + x * b[1]) / (x * x + x * b[2] + b[3]); }
  static T Misra1b(const T* b, T x) { return b[0] * (1 - std::pow(1 + b[1] * x / 2, T(-2))); }
  static T Misra1c(const T* b, T x) { return b[0] * (1 - std::pow(1 + 2 * b[1] * x, T(-0.5))); }
  static T Misra1d(const T* b, T x) { return b[0] * b[1] * x * std::pow(1 + b[1] * x, T(-1)); }
  static T DanWood(const T* b, T x) { return b[0] * std::pow(x, b[1]); }
  static T BoxBod(const T* b, T x) { return b[0] * (1 - std::exp(-b[1] * x)); }
  static T Rat42(const T* b, T x) { return b[0] / (1 + std::exp(b[1] - b[2] * x)); }
  static T Rat43(const T* b, T x) {
    return b[0] / std::pow(1 + std::exp(b[1] - b[2] * x), 1 / b[3]);
  }
  static T Mgh10(const T* b, T x) { return b[0] * std::exp(b[1] / (x + b[2])); }
  static T Eckerle4(const T* b, T x) {
    const T u = (x - b[2]) / b[1];
    return (b[0] / b[1]) * std::exp(T(-0.5) * u * u);
  }
  static T Lanczos(const T* b, T x) {
    return b[0] * std::exp(-b[1] * x) + b[2] * std::exp(-b[3] * x) + b[4] * std::exp(-b[5] * x);
  }
  static T Mgh17(const T* b, T x) {
    return b[0] + b[1] * std::exp(-x * b[3]) + b[2] * std::exp(-x * b[4]);
  }
  static T Roszman1(const T* b, T x) {
    const T pi = T(3.141592653589793238462643383279L);
    return b[0] - b[1] * x - std::atan(b[2] / (x - b[3])) / pi;
  }
};

template <class T>
using NistFormula = T (*)(const T* b, T x);

// The NIST formula of a problem, or null.
template <class T>
NistFormula<T> NistFormulaOf(const std::string& name) {
  using F = NistFormulas<T>;
  static const std::pair<const char*, NistFormula<T>> table[] = {
      {"Misra1a", &F::Misra1a},  {"Chwirut2", &F::Chwirut2}, {"MGH09", &F::Mgh09},
      {"Misra1b", &F::Misra1b},  {"Misra1c", &F::Misra1c},   {"Misra1d", &F::Misra1d},
      {"DanWood", &F::DanWood},  {"BoxBOD", &F::BoxBod},     {"Rat42", &F::Rat42},
      {"Rat43", &F::Rat43},      {"MGH10", &F::Mgh10},       {"Eckerle4", &F::Eckerle4},
      {"Lanczos1", &F::Lanczos}, {"Lanczos2", &F::Lanczos},  {"Lanczos3", &F::Lanczos},
      {"MGH17", &F::Mgh17},      {"Roszman1", &F::Roszman1},
  };
  for (const auto& [n, f] : table)
    if (name == n) return f;
  return nullptr;
}

// A NIST formula in double as a fit model: a result that is not a number
// or beyond 1e36 is error 21, one below 1e-36 is 0, as the evaluator ends
// its results; the guards inside the language's EXP, ** and / are not
// followed (the three classes above follow them).
class NistFormulaModel : public FitModel {
 public:
  explicit NistFormulaModel(NistFormula<double> f) : f_(f) {}
  double Evaluate(double x, const double* c, int16_t& error) const override {
    error = 0;
    const double v = f_(c, x);
    if (!std::isfinite(v)) {
      error = 21;
      return 0;
    }
    return GuardedResult(v, error);
  }

 private:
  NistFormula<double> f_;
};

// The hand-written model of a problem, or null.
inline std::unique_ptr<FitModel> HandModel(const std::string& name) {
  if (name == "Misra1a") return std::make_unique<Misra1aModel>();
  if (name == "Chwirut2") return std::make_unique<Chwirut2Model>();
  if (name == "MGH09") return std::make_unique<Mgh09Model>();
  if (const NistFormula<double> f = NistFormulaOf<double>(name))
    return std::make_unique<NistFormulaModel>(f);
  return nullptr;
}

// The 17 StRD nonlinear problems with at most 6 coefficients and 100 points.
inline const std::vector<std::string>& ProblemNames() {
  static const std::vector<std::string> names = {
      "Misra1a",  "Chwirut2", "MGH09",    "Misra1b", "Misra1c", "Misra1d",
      "DanWood",  "BoxBOD",   "Rat42",    "Rat43",   "MGH10",   "Eckerle4",
      "Lanczos1", "Lanczos2", "Lanczos3", "MGH17",   "Roszman1"};
  return names;
}

// The first three, on which the tests of the program's own engines and of
// the statistics at the certified values hold their case tables (Lanczos1's
// certified values, printed to 11 digits, cannot give its RSS of 1e-25).
inline const std::vector<std::string>& ReferenceProblemNames() {
  static const std::vector<std::string> names = {"Misra1a", "Chwirut2", "MGH09"};
  return names;
}

// Certified digits of one estimate: -log10(|estimate - certified| /
// |certified|), from 0 to 11.
inline double LogRelativeError(double estimate, double certified) {
  const double diff = std::abs(estimate - certified);
  if (!std::isfinite(diff)) return 0;
  if (diff == 0) return 11;
  const double lre = -std::log10(diff / std::abs(certified));
  return std::clamp(lre, 0.0, 11.0);
}

// The worst LRE over the coefficients of a fit (1-based block).
inline double WorstLogRelativeError(const Problem& p, const CoefficientBlock& c) {
  double worst = 11;
  for (size_t k = 0; k < p.parameters.size(); ++k)
    worst = std::min(worst, LogRelativeError(c[k], p.parameters[k].certified));
  return worst;
}

// The start block of start 1 or 2, and the set of all its coefficients.
inline CoefficientBlock StartBlock(const Problem& p, int start) {
  CoefficientBlock c{};
  for (size_t k = 0; k < p.parameters.size(); ++k)
    c[k] = start == 1 ? p.parameters[k].start1 : p.parameters[k].start2;
  return c;
}
inline AdjustedSet AllAdjusted(const Problem& p) {
  return AdjustedFromFixed({}, static_cast<int16_t>(p.parameters.size()));
}

}  // namespace korvelan::strd

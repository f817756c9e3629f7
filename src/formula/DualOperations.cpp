// The derivative rules of the 26 functions, for the dual-number
// evaluations (DualOperations.h).

#include <cmath>

#include "formula/DualOperations.h"

namespace korvelan {

namespace {

constexpr double kLn10 = 2.302585092994045684;

constexpr bool NowhereSpecial(double) {
  return false;
}
// INT, AINT: cut toward zero, so 0 lies inside the step (-1, 1).
bool AtNonZeroWhole(double t) {
  return t != 0 && t == std::trunc(t);
}
// ANINT cuts t + 0.5, computed as ANINT computes it.
bool AtAnintStep(double t) {
  return AtNonZeroWhole(t + 0.5);
}
// FACT is 1 on [0, 2), then a step at every whole number.
bool AtFactorialStep(double t) {
  return t >= 2 && t == std::trunc(t);
}
bool AtZero(double t) {
  return t == 0;
}

double NoSlope(double, double) {
  return 0;
}
double TanhSlope(double t, double) {
  const double sum = std::exp(t) + std::exp(-t);
  return 4 / (sum * sum);
}
double CotanhSlope(double t, double) {
  const double difference = std::exp(t) - std::exp(-t);
  return -4 / (difference * difference);
}
// An infinite slope at the ends of the domain (ASIN, ACOS at +-1, ACOSH at 1,
// SQRT at 0) leaves no derivative.
double ArcSineSlope(double t, double) {
  return 1 / std::sqrt((1 - t) * (1 + t));
}

constexpr FunctionDerivative Smooth(double (*slope)(double, double)) {
  return {Shape::kSmooth, slope, NowhereSpecial};
}
constexpr FunctionDerivative Steps(bool (*jumps_at)(double)) {
  return {Shape::kSteps, NoSlope, jumps_at};
}

}  // namespace

namespace {

// Constant: the wide form copies it before the constructors run.
constinit const std::array<FunctionDerivative, kFunctionCount> kFunctionDerivatives = {{
    Smooth([](double t, double) { return std::cos(t); }),                       // SIN
    Smooth([](double t, double) { return -std::sin(t); }),                      // COS
    Smooth([](double t, double) { return 1 / std::pow(std::cos(t), 2); }),      // TAN = sin/cos
    Smooth([](double t, double) { return (std::exp(t) + std::exp(-t)) / 2; }),  // SINH
    Smooth([](double t, double) { return (std::exp(t) - std::exp(-t)) / 2; }),  // COSH
    Smooth(TanhSlope),                                                          // TANH
    Smooth(ArcSineSlope),                                                       // ASIN
    Smooth([](double t, double r) { return -ArcSineSlope(t, r); }),             // ACOS
    Smooth([](double t, double) { return 1 / (1 + t * t); }),                   // ATAN
    Smooth([](double t, double) { return 1 / std::sqrt(t * t + 1); }),          // ASINH
    Smooth([](double t, double) { return 1 / std::sqrt((t - 1) * (t + 1)); }),  // ACOSH
    Smooth([](double t, double) { return 2 / ((1 - t) * (1 + t)); }),        // ATANH, twice atanh
    Smooth([](double, double r) { return r; }),                              // EXP (0 below -80)
    Smooth([](double t, double) { return 1 / t; }),                          // LN
    Smooth([](double t, double) { return 1 / (t * kLn10); }),                // LOG = ln / ln 10
    Smooth([](double, double r) { return 0.5 / r; }),                        // SQRT
    Smooth([](double t, double) { return -1 / std::pow(std::sin(t), 2); }),  // COTAN = cos/sin
    Smooth(CotanhSlope),                                                     // COTANH
    Steps(AtNonZeroWhole),                                                   // INT
    {Shape::kCorner, [](double t, double) { return t < 0 ? -1.0 : 1.0; }, AtZero},  // ABS
    Steps(AtAnintStep),                                                             // ANINT
    Steps(AtZero),                                                                  // SIGN
    Steps(AtNonZeroWhole),                                                          // AINT
    Steps(AtFactorialStep),                                                         // FACT
    Steps(AtZero),                                                                  // NEG
    Steps(AtZero),                                                                  // POS
}};

}  // namespace

const std::array<FunctionDerivative, kFunctionCount>& FunctionDerivatives() {
  return kFunctionDerivatives;
}

}  // namespace korvelan

#include "ode/RungeKutta.h"

#include <cmath>

#include "platform/Real6.h"

namespace korvelan {

namespace {

using State = std::array<double, kMaxOdeOrder>;

bool IsValidProblem(int order, const OdeGrid& grid, const double* initial, int stored) {
  if (order < 1 || order > kMaxOdeOrder) return false;
  if (stored < 1 || stored > order) return false;
  if (grid.intervals < 1 || grid.intervals > kMaxOdeIntervals || grid.fineness < 1) return false;
  if (!FitsReal6(grid.x0) || !FitsReal6(grid.x1) || !(grid.x1 > grid.x0)) return false;
  const double h = OdeStep(grid);
  if (!(h > 0) || !std::isfinite(h)) return false;
  for (int m = 0; m < order; ++m)
    if (!FitsReal6(initial[m])) return false;
  return true;
}

// One Runge-Kutta sub-step of length h from x for S' = (S[2], ..., S[n],
// f(x, S)). Each stage takes its slopes from the trial values of the stage
// before (k[m] = h * T[m+1] is taken before T[m+1] moves), then moves the
// trial vector for the next stage. False with `status` set when f failed or
// the new state cannot be stored; S is then meaningless.
bool SubStep(int order, const NthOrderSlope& f, double x, double h, State& s, int16_t& status) {
  constexpr int kStages = 4;
  // Abscissa offset of each stage, and the fraction of its slopes that the
  // next stage's trial vector takes.
  static constexpr double kOffset[kStages] = {0, 0.5, 0.5, 1};
  static constexpr double kAdvance[kStages - 1] = {0.5, 0.5, 1};
  static constexpr double kWeight[kStages] = {1, 2, 2, 1};

  const int last = order - 1;
  State trial = s;  // beyond the order it stays 0, as the slope expects
  double k[kStages][kMaxOdeOrder];
  for (int stage = 0; stage < kStages; ++stage) {
    status = 0;
    k[stage][last] = h * f(x + kOffset[stage] * h, trial.data(), status);
    if (status != 0) return false;
    for (int m = 0; m < last; ++m) k[stage][m] = h * trial[static_cast<size_t>(m + 1)];
    if (stage + 1 < kStages)
      for (int m = 0; m < order; ++m)
        trial[static_cast<size_t>(m)] = s[static_cast<size_t>(m)] + kAdvance[stage] * k[stage][m];
  }
  for (int m = 0; m < order; ++m) {
    double sum = 0;
    for (int stage = 0; stage < kStages; ++stage) sum += kWeight[stage] * k[stage][m];
    double& value = s[static_cast<size_t>(m)];
    value += sum / 6;
    if (!FitsReal6(value)) {
      status = kOdeOverflow;
      return false;
    }
  }
  return true;
}

}  // namespace

double OdeStep(const OdeGrid& grid) {
  return (grid.x1 - grid.x0) / grid.intervals / grid.fineness;
}

OdeSolution IntegrateNthOrder(int order, const NthOrderSlope& f, const OdeGrid& grid,
                              const double* initial, int stored,
                              const OdeInterruption& interrupted) {
  OdeSolution out;
  if (!IsValidProblem(order, grid, initial, stored)) {
    out.status = kOdeBadProblem;
    return out;
  }
  const size_t shown = static_cast<size_t>(stored - 1);
  const double h = OdeStep(grid);
  State s{};
  for (int m = 0; m < order; ++m) s[static_cast<size_t>(m)] = initial[m];
  out.x[0] = grid.x0;
  out.y[0] = s[shown];
  out.count = 1;

  for (int i = 1; i <= grid.intervals; ++i) {
    if (interrupted && interrupted()) {
      out.status = kOdeInterrupted;
      return out;
    }
    double x_end = grid.x0;
    for (int j = 1; j <= grid.fineness; ++j) {
      // From the indices, so that neither rounding nor (i - 1) * FI
      // accumulates or overflows.
      const double x = grid.x0 + (static_cast<double>(i - 1) * grid.fineness + (j - 1)) * h;
      int16_t status = 0;
      if (!SubStep(order, f, x, h, s, status)) {
        out.status = status;
        return out;
      }
      x_end = x + h;
    }
    out.x[static_cast<size_t>(i)] = x_end;
    out.y[static_cast<size_t>(i)] = s[shown];
    out.count = static_cast<int16_t>(i + 1);
  }
  return out;
}

OdeSolution IntegrateFirstOrder(const FirstOrderSlope& f, const OdeGrid& grid, double y0) {
  const NthOrderSlope system = [&f](double x, const double* v, int16_t& status) {
    return f(x, v[0], status);
  };
  return IntegrateNthOrder(1, system, grid, &y0, 1, {});
}

OdeSolution IntegrateSecondOrder(const SecondOrderSlope& f, const OdeGrid& grid, double y0,
                                 double dy0) {
  const NthOrderSlope system = [&f](double x, const double* v, int16_t& status) {
    return f(x, v[0], v[1], status);
  };
  const double initial[2] = {y0, dy0};
  return IntegrateNthOrder(2, system, grid, initial, 1, {});
}

}  // namespace korvelan

#pragma once
// The classical fourth-order Runge-Kutta integration of the differential
// equations of order 1, 2 and n, as pure functions over a right-hand side
// that returns a value and a status (0, or the evaluator's run-time error
// number). The interval X0..X1 is cut into N output intervals of FI
// sub-steps each; the solution is sampled once per interval, the start point
// included, so a complete run gives N + 1 points.
//
// Every run ends with one status:
//   0                  all N intervals were integrated;
//   an evaluator error the right-hand side failed in interval i (its number);
//   kOdeOverflow       a component of the state left what a 6-byte real
//                      holds (infinite, not a number or beyond about 1.7E38)
//                      at the end of a sub-step of interval i;
//   kOdeInterrupted    the interruption test answered true before interval i;
//   kOdeBadProblem     the grid, the order, the stored component or a start
//                      value is out of range: nothing is computed, count 0.
// After a failure in interval i the solution holds the i points reached
// before it, the start point included; no NaN or infinity is ever stored.

#include <array>
#include <cstdint>
#include <functional>

namespace korvelan {

// Output intervals at most: the start point and 98 more fit in the point
// table of 100 points.
inline constexpr int16_t kMaxOdeIntervals = 98;
inline constexpr int kMaxOdePoints = kMaxOdeIntervals + 1;
// Orders of the n-th order equation; the formula sees the first six values
// of the state as A..F.
inline constexpr int kMaxOdeOrder = 7;
inline constexpr int kOdeFormulaValues = 6;

// The evaluator's "Depassement Capacite Calcul", reused for a state that
// can no longer be stored.
inline constexpr int16_t kOdeOverflow = 21;
// Statuses of the integrator itself, outside the evaluator's table.
inline constexpr int16_t kOdeInterrupted = 201;
inline constexpr int16_t kOdeBadProblem = 202;

struct OdeGrid {
  double x0 = 0;
  double x1 = 0;          // above x0
  int16_t fineness = 1;   // FI, sub-steps per output interval, at least 1
  int16_t intervals = 0;  // N, 1..kMaxOdeIntervals
};

// The sub-step length h = (X1 - X0) / N / FI.
double OdeStep(const OdeGrid& grid);

// The sampled solution: point k (0-based, k < count) is (x[k], y[k]).
struct OdeSolution {
  int16_t count = 0;
  std::array<double, kMaxOdePoints> x{};
  std::array<double, kMaxOdePoints> y{};
  int16_t status = 0;
};

// y' = f(x, y).
using FirstOrderSlope = std::function<double(double x, double y, int16_t& status)>;
// y'' = f(x, y, y').
using SecondOrderSlope = std::function<double(double x, double y, double dy, int16_t& status)>;
// y(n) = f(x, values): `values` points to kMaxOdeOrder trial values y, y',
// ..., y(n-1), those beyond the order always 0.
using NthOrderSlope = std::function<double(double x, const double* values, int16_t& status)>;
// Asked once before each output interval; true stops the integration.
using OdeInterruption = std::function<bool()>;

// y(X0) = y0; the solution samples y.
OdeSolution IntegrateFirstOrder(const FirstOrderSlope& f, const OdeGrid& grid, double y0);

// y(X0) = y0, y'(X0) = dy0; the solution samples y.
OdeSolution IntegrateSecondOrder(const SecondOrderSlope& f, const OdeGrid& grid, double y0,
                                 double dy0);

// The system S' = (S[2], ..., S[n], f(x, S)) of order n (1..kMaxOdeOrder)
// from initial[0..n-1] = y(X0), y'(X0), ..., y(n-1)(X0); the solution
// samples y(stored - 1), stored in 1..n. `interrupted` may be empty.
OdeSolution IntegrateNthOrder(int order, const NthOrderSlope& f, const OdeGrid& grid,
                              const double* initial, int stored,
                              const OdeInterruption& interrupted);

}  // namespace korvelan

#pragma once
// A CurveModel that counts how much of F another one was asked for, so that
// a fit can report its evaluations without the engine counting them: the
// engine evaluates blocks of points from several threads, so the count is
// of points, turned into whole evaluations over every point afterwards.

#include <atomic>
#include <cstdint>

#include "fit/CurveModel.h"

namespace korvelan {

class CountingCurveModel : public CurveModel {
 public:
  explicit CountingCurveModel(const CurveModel& model) : model_(model) {}
  size_t CoefficientCount() const override { return model_.CoefficientCount(); }
  size_t Evaluate(std::span<const double> xs, std::span<const double> p, std::span<double> values,
                  std::span<const size_t> columns, std::span<double> jacobian,
                  int16_t& error) const override {
    points_.fetch_add(xs.size(), std::memory_order_relaxed);
    return model_.Evaluate(xs, p, values, columns, jacobian, error);
  }
  // Evaluations of F over all `total_points`, a partial one counting as one.
  int Evaluations(size_t total_points) const {
    if (total_points == 0) return 0;
    const uint64_t points = points_.load(std::memory_order_relaxed);
    return static_cast<int>((points + total_points - 1) / total_points);
  }

 private:
  const CurveModel& model_;
  mutable std::atomic<uint64_t> points_{0};
};

}  // namespace korvelan

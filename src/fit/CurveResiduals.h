#pragma once
// The weighted residuals of a CurveFitProblem, set by set and block by block
// of points, with their exact derivatives with respect to the adjusted
// parameters: the one Jacobian the trust-region engine and the statistics
// use, from the model's own partials.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "fit/CurveFitProblem.h"
#include "fit/ThreadReused.h"

namespace korvelan {

class CurveResiduals {
 public:
  // `adjusted`: the adjusted parameters, in increasing order (their position
  // there is their column of J).
  CurveResiduals(const CurveFitProblem& problem, std::vector<size_t> adjusted,
                 size_t parameter_count);
  // The adjusted parameters of the problem (AdjustedParameters). Its
  // storage is kept on the thread: a small fit repeated there allocates
  // nothing for it.
  CurveResiduals(const CurveFitProblem& problem, size_t parameter_count);

  // False when a set's map does not have one parameter of the vector for
  // each of the model's coefficients.
  bool valid() const { return valid_; }
  size_t points() const { return points_; }  // over all sets
  size_t sets() const { return sets_.size(); }
  size_t SetPoints(size_t set) const { return sets_[set].points.size(); }
  size_t SetOffset(size_t set) const { return sets_[set].offset; }
  const std::vector<size_t>& adjusted() const { return adjusted_; }
  // The columns of J (positions in adjusted()) that set `set` depends on,
  // increasing; every other column is 0 on its rows.
  const std::vector<size_t>& SetColumns(size_t set) const { return sets_[set].columns; }
  // The parameters set `set` reads, increasing (adjusted or not).
  const std::vector<size_t>& SetParameters(size_t set) const { return sets_[set].parameters; }

  // For points begin..end-1 of set `set`, with the whole parameter vector:
  // r[i] = (F(x_i) - y_i) / s_i and, when `columns` is not empty, for the
  // c-th of SetColumns(set), columns[c][i] = dr_i / d(that parameter). Returns
  // 0, or the evaluator's number of the first point where F or a partial has
  // no value; the outputs are then incomplete. Safe from several threads.
  int16_t Evaluate(std::span<const double> parameters, size_t set, size_t begin, size_t end,
                   double* residuals, std::span<double* const> columns) const;

  // The same before the weights: values[i] = F(x_i) and columns[c][i] =
  // dF(x_i) / d(that parameter).
  int16_t EvaluateModel(std::span<const double> parameters, size_t set, size_t begin, size_t end,
                        double* values, std::span<double* const> columns) const;
  const FitPoints& SetData(size_t set) const { return sets_[set].points; }

  // The residual rounding of set `set`'s ordinates: y_i / s_i.
  double ScaledOrdinate(size_t set, size_t i) const {
    const FitPoints& points = sets_[set].points;
    return points.sigma.empty() ? points.y[i] : points.y[i] / points.sigma[i];
  }

 private:
  struct Set {
    FitPoints points;
    std::vector<size_t> map;         // coefficient -> parameter
    std::vector<size_t> partials;    // the coefficients whose partials are asked
    std::vector<size_t> partial_to;  // for each of them, its position in columns
    std::vector<size_t> columns;
    std::vector<size_t> parameters;
    size_t offset = 0;
  };
  void Build(const CurveFitProblem& problem, size_t parameter_count);

  struct Storage {
    std::vector<size_t> adjusted;
    std::vector<long> column_of;  // parameter -> its column of J, or -1
    std::vector<Set> sets;
  };
  const CurveModel& model_;
  ThreadReused<Storage> storage_;
  std::vector<size_t>& adjusted_ = storage_->adjusted;
  std::vector<Set>& sets_ = storage_->sets;
  size_t points_ = 0;
  bool valid_ = true;
};

}  // namespace korvelan

#pragma once
// The program's compiled formula (coefficients A..F) as a CurveModel of its
// first `count` coefficients, for the trust-region engine: F by the column
// evaluation, its partials by the gradient's column evaluation, the same
// bits as the other engines and the statistics see.

#include <cstddef>

#include "fit/CurveModel.h"

namespace korvelan {

struct CompiledFormula;

class ProgramFormulaCurve : public CurveModel {
 public:
  // The formula outlives the model and is not recompiled while it is used;
  // count is at most kMaxCoefficients.
  ProgramFormulaCurve(const CompiledFormula& formula, size_t count);
  size_t CoefficientCount() const override { return count_; }
  size_t Evaluate(std::span<const double> xs, std::span<const double> p, std::span<double> values,
                  std::span<const size_t> columns, std::span<double> jacobian,
                  int16_t& error) const override;

 private:
  const CompiledFormula& formula_;
  size_t count_;
};

}  // namespace korvelan

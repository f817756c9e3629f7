#pragma once
// F as the front doors fit it: a formula of the wide form (named
// coefficients, doubles), evaluated over a block of points by the column
// evaluation with its exact partial derivatives. Coefficient c of the model
// is the formula's names[c].

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

#include "fit/CurveModel.h"
#include "formula/WideFormula.h"

namespace korvelan {

class WideFormulaModel : public CurveModel {
 public:
  // Keeps its own copy of the compiled formula.
  explicit WideFormulaModel(WideFormula formula) : formula_(std::move(formula)) {}

  size_t CoefficientCount() const override { return formula_.CoefficientCount(); }
  size_t Evaluate(std::span<const double> xs, std::span<const double> p, std::span<double> values,
                  std::span<const size_t> columns, std::span<double> jacobian,
                  int16_t& error) const override;

  const WideFormula& formula() const { return formula_; }

 private:
  WideFormula formula_;
};

}  // namespace korvelan

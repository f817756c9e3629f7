#include "fit/CurveFitProblem.h"

namespace korvelan {

std::vector<size_t> AdjustedParameters(const CurveFitProblem& problem, size_t parameter_count) {
  std::vector<size_t> adjusted;
  for (size_t k = 0; k < parameter_count; ++k) {
    if (k < problem.fixed.size() && problem.fixed[k]) continue;
    if (k < problem.bounds.size() && problem.bounds[k].lower && problem.bounds[k].upper &&
        *problem.bounds[k].lower == *problem.bounds[k].upper)
      continue;
    adjusted.push_back(k);
  }
  return adjusted;
}

std::vector<size_t> CoefficientMap(const CurveFitProblem& problem, size_t set) {
  const std::vector<size_t>& given = problem.sets[set].parameter;
  if (!given.empty()) return given;
  std::vector<size_t> identity(problem.model.CoefficientCount());
  for (size_t c = 0; c < identity.size(); ++c) identity[c] = c;
  return identity;
}

}  // namespace korvelan

#include "fit/CurveFitProblem.h"

namespace korvelan {

void AdjustedParameters(const CurveFitProblem& problem, size_t parameter_count,
                        std::vector<size_t>& adjusted) {
  adjusted.clear();
  for (size_t k = 0; k < parameter_count; ++k) {
    if (k < problem.fixed.size() && problem.fixed[k]) continue;
    if (k < problem.bounds.size() && problem.bounds[k].lower && problem.bounds[k].upper &&
        *problem.bounds[k].lower == *problem.bounds[k].upper)
      continue;
    adjusted.push_back(k);
  }
}

std::vector<size_t> AdjustedParameters(const CurveFitProblem& problem, size_t parameter_count) {
  std::vector<size_t> adjusted;
  AdjustedParameters(problem, parameter_count, adjusted);
  return adjusted;
}

void CoefficientMap(const CurveFitProblem& problem, size_t set, std::vector<size_t>& map) {
  const std::vector<size_t>& given = problem.sets[set].parameter;
  if (!given.empty()) {
    map.assign(given.begin(), given.end());
    return;
  }
  map.resize(problem.model.CoefficientCount());
  for (size_t c = 0; c < map.size(); ++c) map[c] = c;
}

std::vector<size_t> CoefficientMap(const CurveFitProblem& problem, size_t set) {
  std::vector<size_t> map;
  CoefficientMap(problem, set, map);
  return map;
}

}  // namespace korvelan

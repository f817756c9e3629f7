#pragma once
// The coefficients of a batch fit as parameters: each coefficient of the
// formula once, or, with several data sets, once per set ("amp@1", "amp@2")
// unless --shared makes it one for all; then the start value, the fixed
// flag and the bounds of every parameter from the options (by name, "amp"
// for every set, "amp@2" for one), from equal bounds, or from the
// application file whose formula is fitted.

#include <cstddef>
#include <string>
#include <vector>

#include "batch/BatchExit.h"
#include "batch/BatchRequest.h"
#include "fit/FitProblem.h"

namespace korvelan::batch {

struct ParameterLayout {
  std::vector<std::string> coefficient_names;  // the formula's, in its order
  size_t sets = 1;
  std::vector<std::string> names;         // per parameter, as reported
  std::vector<size_t> coefficient;        // per parameter: its coefficient
  std::vector<size_t> set;                // per parameter: its set from 1, 0 for all
  std::vector<std::vector<size_t>> maps;  // per set: coefficient -> parameter
};

// Parameters in the coefficients' order, a coefficient's sets together. A
// name of `shared` that is no coefficient of the formula is kExitBadOption.
BatchError LayoutParameters(const std::vector<std::string>& coefficient_names, size_t sets,
                            const std::vector<std::string>& shared, ParameterLayout& layout);

// An application file's coefficients, by position, when its own formula is
// fitted.
struct FileCoefficients {
  std::string file;
  std::vector<double> value;  // as many as the file holds
  std::vector<bool> fixed;
};

struct ParameterStart {
  std::vector<double> value;
  std::vector<bool> fixed;
  std::vector<Bound> bounds;  // none for a fixed parameter
};

// The start of every parameter: --start (a set's own value before the
// one for every set), then equal bounds, then the file's value; a parameter
// with none is kExitMissingStart, naming what the file lacks when there is
// one. A name that is not the formula's, or a set that is not there, is
// kExitBadOption; so is a start outside its bounds.
BatchError ResolveParameters(const FitOptions& options, const ParameterLayout& layout,
                             const FileCoefficients* file, ParameterStart& start);

// "A", "tau": the word the messages use for it ("la lettre B", "le
// coefficient tau").
std::string CoefficientWord(const std::string& name);

}  // namespace korvelan::batch

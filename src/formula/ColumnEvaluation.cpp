// The column evaluation: the prepared steps of the compiled formula run one
// at a time over a chunk of points (lanes), each stack slot a column of
// duals. A step is decoded once per chunk; within it every lane goes through
// the operations of DualOperations.h, the very ones of the gradient of one
// point, whose value parts are the evaluator's. A lane keeps the first error
// it meets, as the evaluation of that point stops there; its later values
// mean nothing (every operation accepts any double, so computing on them is
// safe). The depth of the stack does not depend on the values, so a step
// that lacks its operands fails every lane at once.

#include "formula/ColumnEvaluation.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

#include "formula/ColumnChunks.h"
#include "formula/ColumnLanes.h"
#include "formula/CompiledFormula.h"
#include "formula/DualOperations.h"
#include "formula/LanePair.h"
#include "formula/MathOperations.h"
#include "platform/DebugChecks.h"
#include "platform/Real6.h"

namespace korvelan {

PartialMask PartialColumns::Wanted() const {
  unsigned wanted = 0;
  for (int p = 0; p < kDualParts; ++p)
    if (column[static_cast<size_t>(p)] != nullptr) wanted |= 1u << p;
  return static_cast<PartialMask>(wanted);
}

namespace {

using namespace column_lanes;

// The value block of a caller that passes none.
constexpr double kNoBlock[6] = {};

// Where a part of the result goes: `column` receives part `part` of every
// point, or zeros for -1 (a partial no letter carries).
// The program's column with the K parts named by part_of (columns[s]
// receives part part_of[s]).
template <int K>
void RunColumn(const CompiledFormula& formula, std::span<const double> xs, const double* block,
               const std::array<int, kDualParts>& part_of,
               const std::array<double*, kDualParts>& columns, std::span<double> values,
               size_t& first_error_index, int16_t& error) {
  ColumnInputs<ProgramRules, K> inputs;
  inputs.constants = formula.Constants.data();
  for (size_t k = 0; k < 6; ++k) inputs.letters[k] = DualConstant<K>(block[k]);
  // F is evaluated with y = z = 0, which do not vary.
  for (size_t v = kStepLetterX; v <= kStepLetterZ; ++v) inputs.letters[v] = DualConstant<K>(0);
  std::array<PartOutput, kDualParts> outputs{};
  if constexpr (K > 0) {
    KORVELAN_EACH_PART
    for (int s = 0; s < K; ++s) {
      const int part = part_of[static_cast<size_t>(s)];
      Dual<K>& letter =
          inputs.letters[part == kXPartial ? kStepLetterX : static_cast<size_t>(part - 1)];
      letter.partial[static_cast<size_t>(s)] = 1;
      letter.depends = static_cast<uint8_t>(1u << s);
      outputs[static_cast<size_t>(s)] = {columns[static_cast<size_t>(s)], s};
    }
  }
  RunChunks(formula, xs, inputs, std::span<const PartOutput>(outputs.data(), K), values,
            first_error_index, error);
}

void ColumnWithParts(const CompiledFormula& formula, std::span<const double> xs,
                     const double* block, PartialMask wanted, const PartialColumns& partials,
                     std::span<double> values, size_t& first_error_index, int16_t& error) {
  if (block == nullptr) block = kNoBlock;
  const WantedParts parts = PartsOf(wanted);
  std::array<double*, kDualParts> columns{};
  for (size_t s = 0; s < static_cast<size_t>(parts.count); ++s)
    columns[s] = partials.column[static_cast<size_t>(parts.part_of[s])];
  switch (parts.count) {
    case 0:
      return RunColumn<0>(formula, xs, block, parts.part_of, columns, values, first_error_index,
                          error);
    case 1:
      return RunColumn<1>(formula, xs, block, parts.part_of, columns, values, first_error_index,
                          error);
    case 2:
      return RunColumn<2>(formula, xs, block, parts.part_of, columns, values, first_error_index,
                          error);
    case 3:
      return RunColumn<3>(formula, xs, block, parts.part_of, columns, values, first_error_index,
                          error);
    case 4:
      return RunColumn<4>(formula, xs, block, parts.part_of, columns, values, first_error_index,
                          error);
    case 5:
      return RunColumn<5>(formula, xs, block, parts.part_of, columns, values, first_error_index,
                          error);
    case 6:
      return RunColumn<6>(formula, xs, block, parts.part_of, columns, values, first_error_index,
                          error);
    default:
      return RunColumn<7>(formula, xs, block, parts.part_of, columns, values, first_error_index,
                          error);
  }
}

}  // namespace

void EvaluateColumn(const CompiledFormula& formula, std::span<const double> xs, const double* block,
                    std::span<double> values, size_t& first_error_index, int16_t& error) {
  ColumnWithParts(formula, xs, block, 0, PartialColumns{}, values, first_error_index, error);
}

void EvaluateGradientColumn(const CompiledFormula& formula, std::span<const double> xs,
                            const double* block, const PartialColumns& partials,
                            std::span<double> values, size_t& first_error_index, int16_t& error) {
  ColumnWithParts(formula, xs, block, partials.Wanted(), partials, values, first_error_index,
                  error);
}

}  // namespace korvelan

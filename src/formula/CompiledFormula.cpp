/*
 * Hands every caller the same mutable formula, whose static storage outlives the call.
 */
#include "formula/CompiledFormula.h"

namespace korvelan {

CompiledFormula& TheCompiledFormula() {
  static CompiledFormula formula;
  return formula;
}

}  // namespace korvelan

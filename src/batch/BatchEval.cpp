#include "batch/BatchEval.h"

#include <vector>

#include "batch/BatchCoefficients.h"
#include "batch/BatchFormula.h"
#include "batch/BatchReport.h"
#include "formula/Evaluator.h"
#include "formula/WideFormula.h"
#include "platform/Cp437.h"
#include "platform/Real6.h"

namespace korvelan::batch {

namespace {

// The coefficients' values from the command line, by name.
BatchError ValuesOf(const Request& r, const std::vector<std::string>& names,
                    std::vector<double>& values) {
  ParameterLayout layout;
  if (BatchError e = LayoutParameters(names, 1, {}, layout); e.failed()) return e;
  ParameterStart start;
  if (BatchError e = ResolveParameters(r.fit, layout, nullptr, start); e.failed()) return e;
  values = start.value;
  return {};
}

// The program's f(x): the letters and X as typed numbers, 6-byte reals.
BatchError ProgramValues(const Request& r, const WideFormula& wide,
                         std::vector<EvalResult>& results) {
  CoefficientSetup setup;
  if (BatchError e = CompileProgramFormula(wide, "eval --program", setup); e.failed()) return e;
  std::vector<std::string> letters;
  for (int k = 1; k <= setup.count; ++k) letters.push_back(LetterName(k));
  std::vector<double> values;
  if (BatchError e = ValuesOf(r, letters, values); e.failed()) return e;
  for (size_t k = 0; k < values.size(); ++k) setup.value[k + 1] = RoundToReal6(values[k]);
  for (double x : r.eval_x) {
    EvalResult result;
    result.x = RoundToReal6(x);
    result.value =
        EvaluateFormula(TheCompiledFormula(), 0, result.x, &setup.value[1], result.error);
    results.push_back(result);
  }
  return {};
}

BatchError WideValues(const Request& r, const WideFormula& wide, std::vector<EvalResult>& results) {
  std::vector<double> values;
  if (BatchError e = ValuesOf(r, wide.names, values); e.failed()) return e;
  for (double x : r.eval_x) {
    EvalResult result;
    result.x = x;
    result.error = EvaluateWide(wide, x, values, result.value);
    results.push_back(result);
  }
  return {};
}

}  // namespace

BatchError RunBatchEval(const Request& r, std::string& out) {
  WideFormula wide;
  if (BatchError e = CompileWideBatchFormula(*r.formula, wide); e.failed()) return e;
  std::vector<EvalResult> results;
  if (BatchError e =
          r.program_form ? ProgramValues(r, wide, results) : WideValues(r, wide, results);
      e.failed())
    return e;
  bool any_error = false;
  for (EvalResult& result : results) {
    if (result.error == 0) continue;
    result.message = Cp437ToUtf8(RuntimeErrorText(result.error));
    any_error = true;
  }
  out += r.json ? EvalReportJson(results) : EvalReportText(results, r.program_form);
  if (!any_error) return {};
  return Fail(kExitEvaluationError, "F n'a pas de valeur en l'un des X demandés.");
}

}  // namespace korvelan::batch

#include "python/PythonOptions.h"

#include <cmath>
#include <optional>

#include "batch/BatchLoss.h"

namespace korvelan::python {

namespace py = pybind11;

namespace {

const char* ExceptionName(int code) {
  switch (code) {
    case batch::kExitCompileError:
      return "FormulaError";
    case batch::kExitNoFile:
    case batch::kExitBadLine:
    case batch::kExitTooFewPoints:
    case batch::kExitEvaluationError:
      return "DataError";
    default:
      return "OptionError";
  }
}

[[noreturn]] void Raise(const char* name, const std::string& message, const py::dict& fields) {
  py::object type = py::module_::import("korvelan._errors").attr(name);
  py::object instance = type(message, **fields);
  PyErr_SetObject(type.ptr(), instance.ptr());
  throw py::error_already_set();
}

[[noreturn]] void RaiseOption(const std::string& message) {
  RaiseBatchError(batch::Fail(batch::kExitBadOption, message));
}

std::optional<double> BoundEnd(const py::handle& end, bool lower) {
  if (end.is_none()) return std::nullopt;
  const double v = end.cast<double>();
  if (std::isnan(v)) RaiseOption("bounds : une borne NaN n'a pas de sens.");
  if (std::isinf(v) && (v < 0) == lower) return std::nullopt;
  return v;
}

batch::Method MethodOf(const std::string& method) {
  if (method == "tr") return batch::Method::kTrustRegion;
  if (method == "lm") return batch::Method::kLevenbergMarquardt;
  if (method == "mc") return batch::Method::kLeastSquares;
  RaiseOption("method : « " + method + " » n'est pas une méthode (tr, lm ou mc).");
}

}  // namespace

void RaiseBatchError(const batch::BatchError& error) {
  py::dict fields;
  fields["code"] = error.code;
  Raise(ExceptionName(error.code), error.message, fields);
}

WideFormula CompileOrRaise(const std::string& text) {
  WideFormula formula;
  const WideCompileError e = CompileWideFormula(text, formula);
  if (e.number == 0) return formula;
  std::string lines = FormatCompileError(text, e);
  if (!lines.empty() && lines.back() == '\n') lines.pop_back();
  py::dict fields;
  fields["code"] = static_cast<int>(batch::kExitCompileError);
  fields["number"] = e.number;
  fields["position"] = e.position;
  Raise("FormulaError", lines, fields);
}

batch::FitOptions FitOptionsFrom(const py::dict& start, const py::iterable& fix,
                                 const py::object& bounds, const std::string& method,
                                 const py::object& max_iter, bool absolute_sigma,
                                 const std::string& loss) {
  batch::FitOptions options;
  options.method = MethodOf(method);
  if (!loss.empty())
    if (const batch::BatchError e = batch::ParseLoss(loss, options.loss); e.failed())
      RaiseBatchError(e);
  options.absolute_sigma = absolute_sigma;
  for (auto [name, value] : start)
    options.start.push_back(
        batch::NamedValue{{py::str(name).cast<std::string>(), 0}, value.cast<double>()});
  for (py::handle name : fix)
    options.fix.push_back(batch::CoefficientRef{py::str(name).cast<std::string>(), 0});
  if (!bounds.is_none()) {
    for (auto [name, pair] : bounds.cast<py::dict>()) {
      const py::sequence ends = pair.cast<py::sequence>();
      const std::string text = py::str(name).cast<std::string>();
      if (ends.size() != 2) RaiseOption("bounds : " + text + " attend une paire (basse, haute).");
      Bound bound{BoundEnd(ends[0], true), BoundEnd(ends[1], false)};
      if (bound.lower && bound.upper && *bound.lower > *bound.upper)
        RaiseOption("bounds : la borne basse de " + text + " dépasse la haute.");
      options.bounds.push_back(batch::NamedBound{{text, 0}, bound});
    }
  }
  if (!max_iter.is_none()) {
    const long n = max_iter.cast<long>();
    if (n < 1 || n > batch::kMaxIterationLimit)
      RaiseOption("max_iter : un entier de 1 à " + std::to_string(batch::kMaxIterationLimit) + ".");
    options.max_iterations = static_cast<int>(n);
  }
  return options;
}

}  // namespace korvelan::python

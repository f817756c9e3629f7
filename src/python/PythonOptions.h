#pragma once
// What crosses between Python and the batch mode: the fit options from
// Python's dicts and lists, and the batch mode's errors raised as the
// package's exceptions (korvelan/_errors.py), carrying its exit code and its
// French message.

#include <pybind11/pybind11.h>

#include <cstdint>
#include <string>

#include "batch/BatchExit.h"
#include "batch/BatchRequest.h"
#include "formula/WideFormula.h"

namespace korvelan::python {

// Raises FormulaError, DataError or OptionError as the exit code says.
[[noreturn]] void RaiseBatchError(const batch::BatchError& error);

// Compiles `text` in the wide form, or raises FormulaError with the number
// and the position of the compile error.
WideFormula CompileOrRaise(const std::string& text);

// start: name -> value; fix: names; bounds: name -> (low, high), None or an
// infinity for no bound; method "tr", "lm" or "mc"; max_iter None or
// 1..kMaxIterationLimit; loss empty (the sum of squares) or as --loss takes
// it (NAME[:SCALE]). Raises OptionError on what does not read.
batch::FitOptions FitOptionsFrom(const pybind11::dict& start, const pybind11::iterable& fix,
                                 const pybind11::object& bounds, const std::string& method,
                                 const pybind11::object& max_iter, bool absolute_sigma,
                                 const std::string& loss = "");

}  // namespace korvelan::python

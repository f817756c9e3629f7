#pragma once
// Many independent fits of one formula, one per row of a table of curves,
// over several threads. Each row is fitted on one thread (the engine's
// threads set to 1) by that thread's row fitter (batch/BatchRowFit.h: the
// fit command's figures and exit code, computed once for what the table
// holds), and its figures go to its own row of the results: they depend on
// the row alone, never on the threads or their timing. A row that cannot be
// fitted (a value that is not finite, too few points, ...) gets the exit
// code the fit command would end with, and NaN figures; the other rows go
// on.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "batch/BatchRequest.h"
#include "formula/WideFormula.h"

namespace korvelan::python {

// A view of an m x n table of doubles with any strides (in elements): a row
// stride of 0 repeats one row for every curve.
struct Table {
  const double* data = nullptr;
  ptrdiff_t row_stride = 0, column_stride = 1;
  double at(size_t row, size_t column) const {
    return data[static_cast<ptrdiff_t>(row) * row_stride +
                static_cast<ptrdiff_t>(column) * column_stride];
  }
};

struct ManyFitsInput {
  size_t rows = 0, points = 0;
  Table x, y;
  bool has_sigma = false;
  Table sigma;
  Table start;                // rows x k: every coefficient's start, in the formula's order
  batch::FitOptions options;  // everything but the starts
  int threads = 0;            // 0: every core
};

// Row-major outputs the caller owns: values and stderr rows x k, the others
// rows long.
struct ManyFitsOutput {
  double* values = nullptr;
  double* stderrs = nullptr;
  int32_t* status = nullptr;
  double* rss = nullptr;
  int32_t* iterations = nullptr;
};

void FitMany(const WideFormula& formula, const ManyFitsInput& input, const ManyFitsOutput& output);

}  // namespace korvelan::python

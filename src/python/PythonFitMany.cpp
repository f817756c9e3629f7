#include "python/PythonFitMany.h"

#include "batch/BatchRowFit.h"
#include "batch/BatchThreads.h"
#include "fit/WideFormulaModel.h"
#include "python/ProgramEngineLock.h"
#include "python/PythonFit.h"

namespace korvelan::python {

namespace {

// Row `row` of a table, in place when its columns are contiguous, else
// gathered into `copy`.
std::span<const double> RowOf(const Table& table, size_t row, size_t columns,
                              std::vector<double>& copy) {
  if (table.column_stride == 1 || columns <= 1)
    return {table.data + static_cast<ptrdiff_t>(row) * table.row_stride, columns};
  copy.resize(columns);
  for (size_t c = 0; c < columns; ++c) copy[c] = table.at(row, c);
  return copy;
}

// One thread's share of the rows, with its own fitter and buffers.
class RowWorker {
 public:
  RowWorker(const WideFormula& formula, const CurveModel& model, const batch::FitOptions& options,
            const ManyFitsInput& in, const ManyFitsOutput& out)
      : fitter_(formula, model, options), in_(in), out_(out), k_(formula.names.size()) {}

  void Fit(size_t row) {
    const std::span<const double> x = RowOf(in_.x, row, in_.points, x_);
    const std::span<const double> y = RowOf(in_.y, row, in_.points, y_);
    const std::span<const double> sigma =
        in_.has_sigma ? RowOf(in_.sigma, row, in_.points, sigma_) : std::span<const double>();
    const std::span<const double> start = RowOf(in_.start, row, k_, start_);
    batch::RowFigures figures{{out_.values + row * k_, k_}, {out_.stderrs + row * k_, k_}};
    if (batch::BatchError e = CheckPoints(x, y, sigma, {}); e.failed()) {
      std::fill(figures.values.begin(), figures.values.end(), NAN);
      std::fill(figures.stderrs.begin(), figures.stderrs.end(), NAN);
      figures.status = e.code;
    } else {
      fitter_.Fit(FitPoints{x, y, sigma}, start, figures);
    }
    out_.status[row] = figures.status;
    out_.rss[row] = figures.rss;
    out_.iterations[row] = figures.iterations;
  }

 private:
  batch::RowFitter fitter_;
  const ManyFitsInput& in_;
  const ManyFitsOutput& out_;
  const size_t k_;
  std::vector<double> x_, y_, sigma_, start_;
};

}  // namespace

void FitMany(const WideFormula& formula, const ManyFitsInput& input, const ManyFitsOutput& output) {
  batch::FitOptions options = input.options;
  options.sigma = input.has_sigma;
  const WideFormulaModel model(formula);
  // lm and mc fit the program's one compiled formula: one row at a time, and
  // no other such fit meanwhile.
  const bool program = options.method != batch::Method::kTrustRegion;
  const ProgramEngineLock lock(options.method);
  const size_t threads = program ? 1 : batch::ThreadsFor(input.threads, input.rows);
  batch::RowDealer dealer(input.rows, batch::ChunkFor(input.rows, threads));
  batch::RunOnThreads(threads, [&] {
    RowWorker worker(formula, model, options, input, output);
    for (size_t begin = 0, end = 0; dealer.Next(begin, end);)
      for (size_t row = begin; row < end; ++row) worker.Fit(row);
  });
}

}  // namespace korvelan::python

#include "python/PythonFitMany.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>

#include "batch/BatchData.h"
#include "batch/BatchFit.h"
#include "python/ProgramEngineLock.h"
#include "python/PythonFit.h"

namespace korvelan::python {

namespace {

void FitRow(const WideFormula& formula, const ManyFitsInput& in, size_t row,
            const ManyFitsOutput& out) {
  const size_t k = formula.names.size();
  double* values = out.values + row * k;
  double* stderrs = out.stderrs + row * k;
  std::fill(values, values + k, NAN);
  std::fill(stderrs, stderrs + k, NAN);
  out.rss[row] = NAN;
  out.iterations[row] = 0;

  std::vector<batch::BatchData> sets(1);
  batch::BatchData& data = sets[0];
  data.name = "la courbe " + std::to_string(row);
  for (size_t i = 0; i < in.points; ++i) {
    data.x.push_back(in.x.at(row, i));
    data.y.push_back(in.y.at(row, i));
    if (in.has_sigma) data.sigma.push_back(in.sigma.at(row, i));
  }
  batch::FitOptions options = in.options;
  options.sigma = in.has_sigma;
  options.threads = 1;
  for (size_t c = 0; c < k; ++c)
    options.start.push_back(batch::NamedValue{{formula.names[c], 0}, in.start.at(row, c)});
  if (batch::BatchError e = CheckPoints(data.x, data.y, data.sigma, {}); e.failed()) {
    out.status[row] = e.code;
    return;
  }
  batch::FitOutcome outcome;
  batch::BatchError e;
  {
    ProgramEngineLock lock(options.method);
    e = batch::RunBatchFit(options, batch::FitInput{&sets, &formula, false}, outcome);
  }
  if (e.failed()) {
    out.status[row] = e.code;
    return;
  }
  out.status[row] = batch::ExitCodeOf(outcome.verdict);
  out.iterations[row] = outcome.summary.passes;
  // One data set: the parameters are the coefficients, in their order.
  for (size_t c = 0; c < k && c < outcome.values.size(); ++c) {
    values[c] = outcome.values[c];
    if (outcome.has_statistics && outcome.statistics.coefficient[c].has_error)
      stderrs[c] = outcome.statistics.coefficient[c].standard_error;
  }
  if (outcome.has_statistics && outcome.statistics.has_rss) out.rss[row] = outcome.statistics.rss;
}

}  // namespace

void FitMany(const WideFormula& formula, const ManyFitsInput& input, const ManyFitsOutput& output) {
  size_t threads = input.threads > 0 ? static_cast<size_t>(input.threads)
                                     : std::max(1u, std::thread::hardware_concurrency());
  threads = std::max<size_t>(1, std::min(threads, input.rows));
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t row = next++; row < input.rows; row = next++) FitRow(formula, input, row, output);
  };
  std::vector<std::thread> pool;
  for (size_t t = 1; t < threads; ++t) {
    try {
      pool.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // a thread the system refuses leaves its rows to the others
    }
  }
  work();
  for (std::thread& t : pool) t.join();
}

}  // namespace korvelan::python

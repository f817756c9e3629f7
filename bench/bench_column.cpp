// The wide form's column evaluation on large data: the 5-coefficient model
// A*EXP(-B*X)+C*SIN(D*X)+E, its value and all 5 partials, on one thread, in
// blocks of at most 4096 points (as an engine hands them over):
//   bench=column case=wide5/nN ns_per_point= ns_min= ns_max=
// and its value alone:
//   bench=column case=wide5_value/nN ns_per_point= ns_min= ns_max=
// and, for comparison, the dual evaluation one point at a time:
//   bench=column case=wide5_points/nN ns_per_point= ns_min= ns_max=
//
//   bench_column [N...]   (10^3, 10^4, 10^5, 10^6 by default)

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchStats.h"
#include "formula/ColumnEvaluation.h"
#include "formula/WideFormula.h"

namespace {

using namespace korvelan;

constexpr size_t kBlock = 4096;
constexpr double kCoefficients[] = {2.5, 0.3, 1.2, 1.7, 0.4};

struct Problem {
  WideFormula formula;
  std::vector<double> xs;
  std::vector<size_t> columns;
  std::vector<double> values;
  std::vector<double> jacobian;
};

bool Prepare(Problem& problem, size_t n) {
  if (CompileWideFormula("A*EXP(-B*X)+C*SIN(D*X)+E", problem.formula).number != 0) return false;
  problem.xs.resize(n);
  for (size_t i = 0; i < n; ++i)
    problem.xs[i] = 10.0 * static_cast<double>(i) / static_cast<double>(n);
  problem.columns = {0, 1, 2, 3, 4};
  problem.values.resize(n);
  problem.jacobian.resize(5 * kBlock);
  return true;
}

// One evaluation of the whole data, block by block; the error seen, if any.
int16_t ColumnPass(Problem& problem, bool with_partials) {
  const std::span<const double> p(kCoefficients);
  const std::span<const size_t> columns =
      with_partials ? std::span<const size_t>(problem.columns) : std::span<const size_t>();
  for (size_t start = 0; start < problem.xs.size(); start += kBlock) {
    const size_t n = std::min(kBlock, problem.xs.size() - start);
    const WideColumnJacobian partials{columns, std::span<double>(problem.jacobian), n};
    size_t first_error = 0;
    int16_t error = 0;
    EvaluateWideColumn(problem.formula, std::span<const double>(problem.xs).subspan(start, n), p,
                       partials, std::span<double>(problem.values).subspan(start, n), first_error,
                       error);
    if (error != 0) return error;
  }
  return 0;
}

int16_t PointPass(Problem& problem) {
  const std::span<const double> p(kCoefficients);
  double partials[5];
  for (size_t i = 0; i < problem.xs.size(); ++i) {
    if (int16_t error = EvaluateWideGradient(problem.formula, problem.xs[i], p, problem.columns,
                                             problem.values[i], partials);
        error != 0)
      return error;
  }
  return 0;
}

template <typename Pass>
void Report(const char* name, size_t n, Pass&& pass) {
  // Enough passes for at least about 10^7 points a round.
  const int passes = static_cast<int>(std::max<size_t>(1, 10'000'000 / n));
  int16_t error = pass();  // warm-up
  std::vector<double> rounds;
  for (int r = 0; r < bench::kMinRounds && error == 0; ++r) {
    rounds.push_back(bench::MillisecondsOf([&] {
                       for (int k = 0; k < passes && error == 0; ++k) error = pass();
                     }) *
                     1e6 / (static_cast<double>(passes) * static_cast<double>(n)));
  }
  if (error != 0) {
    std::printf("bench=column case=%s/n%zu error=%d\n", name, n, error);
    return;
  }
  const bench::Spread s = bench::SpreadOf(rounds);
  std::printf("bench=column case=%s/n%zu ns_per_point=%.2f ns_min=%.2f ns_max=%.2f\n", name, n,
              s.median, s.min, s.max);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<size_t> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::strtoull(argv[i], nullptr, 10));
  if (sizes.empty()) sizes = {1'000, 10'000, 100'000, 1'000'000};
  for (const size_t n : sizes) {
    Problem problem;
    if (n == 0 || !Prepare(problem, n)) {
      std::printf("bench=column case=wide5/n%zu error=prepare\n", n);
      continue;
    }
    Report("wide5", n, [&] { return ColumnPass(problem, true); });
    Report("wide5_value", n, [&] { return ColumnPass(problem, false); });
    if (n <= 100'000) Report("wide5_points", n, [&] { return PointPass(problem); });
  }
  return 0;
}

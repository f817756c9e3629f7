#pragma once
// What every benchmark prints: one line per case,
//   bench=NAME case=CASE key=value ...
// where a timed figure is the median of its rounds, with their min and max,
// so that a script can read the figures and a noisy round does not decide.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace korvelan::bench {

inline constexpr int kMinRounds = 7;

struct Spread {
  double median = 0, min = 0, max = 0;
};

inline Spread SpreadOf(std::vector<double> rounds) {
  Spread s;
  if (rounds.empty()) return s;
  std::sort(rounds.begin(), rounds.end());
  const size_t n = rounds.size();
  s.median = n % 2 == 1 ? rounds[n / 2] : (rounds[n / 2 - 1] + rounds[n / 2]) / 2;
  s.min = rounds.front();
  s.max = rounds.back();
  return s;
}

// Milliseconds of one call of f.
template <typename F>
double MillisecondsOf(F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  const auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

// Keeps the compiler from dropping the work a benchmark measures.
inline volatile double g_sink;

// Runs `run_once` (which does `units` units of work) again and again until
// `budget_ms` has passed; nanoseconds per unit.
template <typename RunOnce>
double NanosecondsPerUnit(size_t units, int budget_ms, RunOnce run_once) {
  using Clock = std::chrono::steady_clock;
  const auto budget = std::chrono::milliseconds(budget_ms);
  uint64_t done = 0;
  const auto start = Clock::now();
  auto now = start;
  do {
    run_once();
    done += units;
    now = Clock::now();
  } while (now - start < budget);
  return std::chrono::duration<double, std::nano>(now - start).count() / static_cast<double>(done);
}

// Runs `evaluate` over all `xs` again and again until `budget_ms` has
// passed; nanoseconds per call.
template <typename Evaluate>
double NanosecondsPerCall(const std::vector<double>& xs, int budget_ms, Evaluate evaluate) {
  return NanosecondsPerUnit(xs.size(), budget_ms, [&] {
    double sum = 0;
    for (double x : xs) sum += evaluate(x);
    g_sink = sum;
  });
}

// A line under construction: bench=NAME case=CASE, then the figures.
class Line {
 public:
  Line(const std::string& name, const std::string& case_name)
      : text_("bench=" + name + " case=" + case_name) {}
  Line& Text(const std::string& key, const std::string& value) {
    text_ += " " + key + "=" + value;
    return *this;
  }
  Line& Number(const std::string& key, double value, const char* format = "%.4g") {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return Text(key, buffer);
  }
  // key=median key_min=min key_max=max
  Line& Figure(const std::string& key, const Spread& s, const char* format = "%.4g") {
    return Number(key, s.median, format)
        .Number(key + "_min", s.min, format)
        .Number(key + "_max", s.max, format);
  }
  void Print() const { std::printf("%s\n", text_.c_str()); }

 private:
  std::string text_;
};

}  // namespace korvelan::bench

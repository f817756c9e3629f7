// Storage kept on a thread between fits: the next user on the thread takes
// it, nested users and other threads each have their own, and a fit's
// result does not depend on what the fits before it on the thread left in
// the storage they shared.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include "CurveTestSupport.h"
#include "fit/ThreadReused.h"
#include "fit/trust_region/TrustRegionFit.h"

namespace korvelan {
namespace {

using curvetest::FunctionCurve;
using curvetest::Noise;

struct Buffer {
  std::vector<double> values;
};

TEST(ThreadReused, TheNextUserTakesTheStorageAndNestedOrOtherThreadsTheirOwn) {
  const double* kept = nullptr;
  {
    ThreadReused<Buffer> first;
    first->values.resize(100);
    kept = first->values.data();
  }
  ThreadReused<Buffer> again;
  EXPECT_EQ(again->values.data(), kept);
  EXPECT_GE(again->values.capacity(), 100U);
  {
    ThreadReused<Buffer> nested;
    EXPECT_NE(nested->values.data(), kept);
  }
  const double* other = kept;
  std::thread([&] {
    ThreadReused<Buffer> elsewhere;
    other = elsewhere->values.data();
  }).join();
  EXPECT_NE(other, kept);
}

// y = a exp(-r x) + c, p = {a, r, c}.
double Decay(double x, const double* p, double* g, int16_t&) {
  const double e = std::exp(-p[1] * x);
  if (g != nullptr) {
    g[0] = e;
    g[1] = -p[0] * x * e;
    g[2] = 1;
  }
  return p[0] * e + p[2];
}

struct Fitted {
  std::vector<double> parameters;
  TrustRegionSummary summary;
};

TEST(ThreadReused, AFitGivesTheSameBitsWhateverTheFitsBeforeItOnTheThread) {
  // Shapes that size the shared storage differently: points (one block or
  // several), adjusted parameters (a fixed one or not), sets, weights.
  struct Case {
    const char* name;
    size_t points;
    bool fix_offset, two_sets, weighted;
  };
  const Case cases[] = {
      {"small", 30, false, false, false},
      {"many blocks", 3000, false, false, true},
      {"one fixed", 12, true, false, false},
      {"two sets sharing the rate", 40, false, true, true},
  };
  const FunctionCurve decay(3, Decay);
  const auto fit = [&](const Case& k) {
    std::vector<double> x, y, sigma;
    Noise noise(k.points);
    for (size_t i = 0; i < k.points; ++i) {
      x.push_back(5.0 * static_cast<double>(i) / static_cast<double>(k.points));
      y.push_back(3 * std::exp(-0.7 * x.back()) + 0.5 + noise.Next(0.02));
      if (k.weighted) sigma.push_back(0.01 + 0.005 * static_cast<double>(i % 7));
    }
    std::vector<CurveSet> sets{{FitPoints{x, y, sigma}, {0, 1, 2}}};
    if (k.two_sets) sets.push_back({FitPoints{x, y, {}}, {3, 1, 4}});
    Fitted out;
    out.parameters = k.two_sets ? std::vector<double>{1, 1, 0, 2, 1} : std::vector<double>{1, 1, 0};
    bool fixed[5] = {};
    fixed[2] = k.fix_offset;
    const CurveFitProblem problem{decay, sets, std::span<const bool>(fixed, out.parameters.size())};
    TrustRegionOptions options;
    options.threads = 1;
    out.summary = TrustRegionFit(problem, out.parameters, options);
    return out;
  };
  // Each alone on a fresh thread, then all in turn, twice, on this one.
  std::vector<Fitted> alone;
  for (const Case& k : cases) std::thread([&] { alone.push_back(fit(k)); }).join();
  for (int round = 0; round < 2; ++round)
    for (size_t c = 0; c < std::size(cases); ++c) {
      SCOPED_TRACE(cases[c].name);
      const Fitted again = fit(cases[c]);
      EXPECT_EQ(again.summary.status, alone[c].summary.status);
      EXPECT_EQ(again.summary.passes, alone[c].summary.passes);
      ASSERT_EQ(again.parameters.size(), alone[c].parameters.size());
      for (size_t j = 0; j < again.parameters.size(); ++j)
        EXPECT_EQ(again.parameters[j], alone[c].parameters[j]) << "parameter " << j;
    }
}

}  // namespace
}  // namespace korvelan

// The wide form's vector mathematics (WideMath.h): within 1 ulp of the C
// library on a table of arguments per function (ordinary, tiny, large, at
// the edges of the domain), and the same bits from a double as from any
// place in an array.

#include "formula/WideMath.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace korvelan {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kSmallestSubnormal = std::numeric_limits<double>::denorm_min();
constexpr double kLargest = std::numeric_limits<double>::max();

// The doubles in their order as integers, so that neighbours differ by 1.
int64_t OrderedBits(double v) {
  const auto bits = std::bit_cast<int64_t>(v);
  return bits < 0 ? std::numeric_limits<int64_t>::min() - bits : bits;
}

// Ulps between a and b; two not-a-numbers are equal, one only is far.
uint64_t UlpsBetween(double a, double b) {
  if (std::isnan(a) || std::isnan(b))
    return std::isnan(a) && std::isnan(b) ? 0 : std::numeric_limits<uint64_t>::max();
  if (a == b) return 0;  // +0 and -0 too, and equal infinities
  const int64_t x = OrderedBits(a), y = OrderedBits(b);
  return x > y ? static_cast<uint64_t>(x) - static_cast<uint64_t>(y)
               : static_cast<uint64_t>(y) - static_cast<uint64_t>(x);
}

bool SameBits(double a, double b) {
  return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

struct FunctionCase {
  const char* name;
  WideMathFunction function;
  double (*reference)(double);
  std::vector<double> arguments;
};

const std::vector<FunctionCase>& FunctionCases() {
  static const std::vector<FunctionCase> cases = {
      {"tan",
       WideMathFunction::kTan,
       [](double t) { return std::tan(t); },
       {0.5, -2.0, 1e-300, 1.5707963267948966, -1.5707963267948963, 100, 1e15}},
      {"asin",
       WideMathFunction::kAsin,
       [](double t) { return std::asin(t); },
       {0.5, -0.99, 1.0, -1.0, 0.9999999999999999, 1e-300, kSmallestSubnormal, 1e-9}},
      {"acos",
       WideMathFunction::kAcos,
       [](double t) { return std::acos(t); },
       {0.5, -0.99, 1.0, -1.0, 0.9999999999999999, -0.9999999999999999, 0.0, 1e-300}},
      {"atan",
       WideMathFunction::kAtan,
       [](double t) { return std::atan(t); },
       {0.5, -3.0, 1e-300, kSmallestSubnormal, 1e8, -1e300, kLargest, 1.0}},
      {"sinh",
       WideMathFunction::kSinh,
       [](double t) { return std::sinh(t); },
       {0.5, -3.0, 1e-300, 1e-9, 20.0, 700.0, -709.0, 709.78, -711.0}},
      {"cosh",
       WideMathFunction::kCosh,
       [](double t) { return std::cosh(t); },
       {0.5, -3.0, 0.0, 1e-300, 20.0, 700.0, -709.0, 709.78, 711.0}},
      {"tanh",
       WideMathFunction::kTanh,
       [](double t) { return std::tanh(t); },
       {0.5, -3.0, 1e-300, 1e-9, 18.0, -19.5, 800.0, -800.0}},
      {"asinh",
       WideMathFunction::kAsinh,
       [](double t) { return std::asinh(t); },
       {0.5, -3.0, 1e-300, 1e-9, 1e8, 1e154, 1.4e154, -1e300, kLargest / 2, kLargest, -kLargest,
        kInfinity}},
      {"acosh",
       WideMathFunction::kAcosh,
       [](double t) { return std::acosh(t); },
       {1.0, 1.0000000000000002, 1.5, 2.0, 1e8, 1e154, 1.4e154, 1e300, kLargest / 2, kLargest,
        kInfinity}},
      {"atanh",
       WideMathFunction::kAtanh,
       [](double t) { return std::atanh(t); },
       {0.5, -0.99, 1e-300, 1e-9, 0.9999999999999999, -0.9999999999999999}},
      {"exp",
       WideMathFunction::kExp,
       [](double t) { return std::exp(t); },
       {0.5, -3.0, 0.0, 1e-300, 1e-9, 88.0, 709.0, 709.7827, 709.79, -708.0, -740.0, -745.0,
        -1000.0}},
      {"log",
       WideMathFunction::kLog,
       [](double t) { return std::log(t); },
       {0.5, 1.0, 1.0000000000000002, 0.9999999999999999, 2.718281828459045, 1e-300,
        kSmallestSubnormal, 1e300, kLargest}},
      {"log10",
       WideMathFunction::kLog10,
       [](double t) { return std::log10(t); },
       {0.5, 1.0, 1000.0, 1e-7, 1.0000000000000002, 1e-300, kSmallestSubnormal, kLargest}},
      {"sqrt",
       WideMathFunction::kSqrt,
       [](double t) { return std::sqrt(t); },
       {2.0, 0.0, 0.25, 1e-300, kSmallestSubnormal, 1e300, kLargest, kInfinity}},
  };
  return cases;
}

TEST(WideMath, EachFunctionIsWithinOneUlpOfTheCLibrary) {
  ASSERT_EQ(FunctionCases().size(), static_cast<size_t>(kWideMathFunctionCount));
  for (const FunctionCase& c : FunctionCases()) {
    for (const double t : c.arguments) {
      const double expected = c.reference(t);
      const double got = WideMathOf(c.function, t);
      EXPECT_LE(UlpsBetween(got, expected), 1u)
          << c.name << "(" << t << "): " << got << " against " << expected;
    }
  }
}

// SIN and COS (and the slope of either) come from one computation of both.
TEST(WideMath, SineAndCosineAreWithinOneUlpOfTheCLibrary) {
  const double kArguments[] = {
      0.5, -2.0, 0.0,  1e-300, -kSmallestSubnormal, 1e-8, 3.141592653589793, 1.5707963267948966,
      100, -1e5, 1e15, 1e300};
  for (const double t : kArguments) {
    double sine, cosine;
    WideSinCosOf(t, sine, cosine);
    EXPECT_LE(UlpsBetween(sine, std::sin(t)), 1u) << "sin(" << t << "): " << sine;
    EXPECT_LE(UlpsBetween(cosine, std::cos(t)), 1u) << "cos(" << t << "): " << cosine;
  }
  double sine, cosine;
  WideSinCosOf(kInfinity, sine, cosine);
  EXPECT_TRUE(std::isnan(sine) && std::isnan(cosine));
  for (size_t n = 1; n <= 9; ++n) {
    std::vector<double> in(n), sines(n), cosines(n);
    for (size_t i = 0; i < n; ++i) in[i] = kArguments[(i * 5 + n) % std::size(kArguments)];
    WideSinCosArray(in.data(), sines.data(), cosines.data(), n);
    for (size_t i = 0; i < n; ++i) {
      WideSinCosOf(in[i], sine, cosine);
      EXPECT_TRUE(SameBits(sines[i], sine) && SameBits(cosines[i], cosine))
          << in[i] << " at " << i << " of " << n;
    }
  }
}

// A machine without AVX runs the 2-lane functions: within 1 ulp too (the
// large arguments of ASINH and ACOSH aside, which WideMathArray takes apart).
TEST(WideMath, TheTwoLaneFunctionsAreWithinOneUlpOfTheCLibraryToo) {
  for (const FunctionCase& c : FunctionCases()) {
    for (const double t : c.arguments) {
      const bool large_inverse =
          (c.function == WideMathFunction::kAsinh || c.function == WideMathFunction::kAcosh) &&
          std::fabs(t) > 0x1p511;
      if (large_inverse) continue;
      double got = 0;
      WideMathArrayOnTwoLanes(c.function, &t, &got, 1);
      EXPECT_LE(UlpsBetween(got, c.reference(t)), 1u) << c.name << "(" << t << "): " << got;
    }
  }
}

TEST(WideMath, PowIsWithinOneUlpOfTheCLibrary) {
  const struct {
    double a, b;
  } kCases[] = {{2.0, 0.5},    {0.5, 1e3},    {10.0, -300.0},  {1.0001, 1e6},  {3.7, 2.5},
                {1e-300, 0.5}, {1e300, 1.01}, {2.0, 1023.5},   {2.0, -1074.0}, {7.0, 1.0 / 3},
                {1.0, 1e300},  {0.999, -1e4}, {123.456, -7.89}};
  for (const auto& c : kCases) {
    const double expected = std::pow(c.a, c.b);
    const double got = WidePowOf(c.a, c.b);
    EXPECT_LE(UlpsBetween(got, expected), 1u)
        << c.a << "**" << c.b << ": " << got << " against " << expected;
  }
}

// Where SLEEF's range ends a little before the C library's, the result is
// infinite, which the wide form reports as an overflow (error 21, EXP's 11):
// SINH and COSH between about 709.78 and 710.48, EXP on the last 1.7E-6
// below 709.782712893384.
TEST(WideMath, BeyondSleefsRangeTheResultIsInfinite) {
  const struct {
    WideMathFunction function;
    double t;
    double c_library;
  } kCases[] = {{WideMathFunction::kSinh, 710.0, std::sinh(710.0)},
                {WideMathFunction::kSinh, -710.4, std::sinh(-710.4)},
                {WideMathFunction::kCosh, 710.0, std::cosh(710.0)},
                {WideMathFunction::kExp, 709.782712, std::exp(709.782712)},
                {WideMathFunction::kExp, 709.782712893384, std::exp(709.782712893384)}};
  for (const auto& c : kCases) {
    EXPECT_TRUE(std::isfinite(c.c_library)) << c.t;
    EXPECT_TRUE(std::isinf(WideMathOf(c.function, c.t))) << c.t;
  }
}

// Outside the domain every function gives not-a-number, never a value that
// would pass the wide form's checks.
TEST(WideMath, OutsideTheDomainIsNotANumber) {
  const struct {
    WideMathFunction function;
    double t;
  } kCases[] = {{WideMathFunction::kAsin, 1.0000000000000002},
                {WideMathFunction::kAcos, -1.5},
                {WideMathFunction::kAcosh, 0.9999999999999999},
                {WideMathFunction::kLog, -1.0},
                {WideMathFunction::kLog10, -1e-300},
                {WideMathFunction::kSqrt, -4.0},
                {WideMathFunction::kTan, kInfinity},
                {WideMathFunction::kExp, std::numeric_limits<double>::quiet_NaN()}};
  for (const auto& c : kCases)
    EXPECT_TRUE(std::isnan(WideMathOf(c.function, c.t))) << static_cast<int>(c.function);
  EXPECT_TRUE(std::isinf(WideMathOf(WideMathFunction::kAtanh, 1.0)));
  EXPECT_EQ(WideMathOf(WideMathFunction::kLog, 0.0), -kInfinity);
}

// A double is one lane of the array's vector function: the same bits at
// every length and place (whole vectors and the padded last lanes).
TEST(WideMath, ADoubleAndEveryPlaceOfAnArrayGiveTheSameBits) {
  ASSERT_TRUE(WideMathLanes() == 4 || WideMathLanes() == 2);
  for (const FunctionCase& c : FunctionCases()) {
    for (size_t n = 1; n <= 9; ++n) {
      std::vector<double> in(n), out(n);
      for (size_t i = 0; i < n; ++i) in[i] = c.arguments[(i * 5 + n) % c.arguments.size()];
      WideMathArray(c.function, in.data(), out.data(), n);
      for (size_t i = 0; i < n; ++i)
        EXPECT_TRUE(SameBits(out[i], WideMathOf(c.function, in[i])))
            << c.name << "(" << in[i] << ") at " << i << " of " << n;
      // In place too.
      WideMathArray(c.function, in.data(), in.data(), n);
      for (size_t i = 0; i < n; ++i) EXPECT_TRUE(SameBits(in[i], out[i])) << c.name;
    }
  }
  const std::vector<double> a = {2.0, 0.5, 10.0, 3.7, 1e-300, 7.0, 0.999};
  const std::vector<double> b = {0.5, 1e3, -300.0, 2.5, 0.5, 1.0 / 3, -1e4};
  for (size_t n = 1; n <= a.size(); ++n) {
    std::vector<double> out(n);
    WidePowArray(a.data(), b.data(), out.data(), n);
    for (size_t i = 0; i < n; ++i)
      EXPECT_TRUE(SameBits(out[i], WidePowOf(a[i], b[i]))) << a[i] << "**" << b[i];
  }
}

}  // namespace
}  // namespace korvelan

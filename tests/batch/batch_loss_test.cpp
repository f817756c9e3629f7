// The robust losses of the trust region against scipy's least_squares on
// points with gross outliers (the reference computed here, by Debian's
// scipy), and what the batch mode says of their standard errors.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "BatchTestSupport.h"
#include "batch/BatchExit.h"

namespace korvelan {
namespace {

using batchtest::DataPath;
using batchtest::JsonNumber;
using batchtest::Quote;
using batchtest::RunKorvelan;
using namespace korvelan::batch;

bool ScipyAvailable() {
  const std::string probe =
      std::string(KORVELAN_PYTHON) + " -c 'from scipy.optimize import least_squares' 2>/dev/null";
  return std::system(probe.c_str()) == 0;
}

// A and B as scipy's least_squares finds them with the loss and its scale.
std::vector<double> ScipyRobustFit(const std::string& loss, const std::string& scale) {
  const std::string script =
      (std::filesystem::path(__FILE__).parent_path() / "peers" / "robust_fit.py").string();
  const std::string command = Quote(KORVELAN_PYTHON) + " " + Quote(script) + " " +
                              Quote(DataPath("outliers.txt")) + " " + Quote(loss) + " " +
                              Quote(scale) + " 2 0.3";
  std::vector<double> numbers;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return numbers;
  for (double v; std::fscanf(pipe, "%lf", &v) == 1;) numbers.push_back(v);
  if (pclose(pipe) != 0) return {};
  return numbers;
}

double Value(const std::string& json, const std::string& name) {
  return JsonNumber(json, "value", json.find("\"" + name + "\": {\"value\""));
}

TEST(BatchLoss, EveryLossAgreesWithScipysLeastSquaresOnOutliers) {
  if (!ScipyAvailable()) GTEST_SKIP() << "scipy missing in " << KORVELAN_PYTHON;
  struct LossCase {
    const char* loss;
    const char* scale;
  };
  const LossCase cases[] = {
      {"linear", "1"}, {"huber", "1"},    {"huber", "0.3"}, {"soft_l1", "1"}, {"soft_l1", "5"},
      {"cauchy", "1"}, {"cauchy", "0.3"}, {"arctan", "1"},  {"arctan", "5"},
  };
  for (const LossCase& c : cases) {
    const std::string what = std::string(c.loss) + ":" + c.scale;
    const std::vector<double> scipy = ScipyRobustFit(c.loss, c.scale);
    ASSERT_EQ(scipy.size(), 2U) << what;
    const auto r = RunKorvelan({"fit", DataPath("outliers.txt"), "A*EXP(B*X)", "--start",
                                "A=2,B=0.3", "--loss", what, "--json"});
    ASSERT_EQ(r.code, kExitOk) << what << "\n" << r.err;
    EXPECT_NEAR(Value(r.out, "A"), scipy[0], 1e-6 * std::fabs(scipy[0])) << what;
    EXPECT_NEAR(Value(r.out, "B"), scipy[1], 1e-6 * std::fabs(scipy[1])) << what;
  }
}

// The outliers at x = 3 and 9 pull the plain fit far off; a robust loss
// leaves the rest close to 2 exp(0.3 x), with smaller standard errors that
// a note says are those of the reweighted least squares.
TEST(BatchLoss, ARobustLossResistsOutliersAndSaysWhatItsErrorsAre) {
  const auto plain = RunKorvelan(
      {"fit", DataPath("outliers.txt"), "A*EXP(B*X)", "--start", "A=2,B=0.3", "--json"});
  const auto robust = RunKorvelan({"fit", DataPath("outliers.txt"), "A*EXP(B*X)", "--start",
                                   "A=2,B=0.3", "--loss", "cauchy", "--json"});
  ASSERT_EQ(robust.code, kExitOk) << robust.err;
  EXPECT_GT(std::fabs(Value(plain.out, "B") - 0.3), 0.02);
  EXPECT_LT(std::fabs(Value(robust.out, "B") - 0.3), 0.002);
  const double plain_se = JsonNumber(plain.out, "stderr", plain.out.find("\"B\": {"));
  const double robust_se = JsonNumber(robust.out, "stderr", robust.out.find("\"B\": {"));
  EXPECT_LT(robust_se, plain_se / 5);
  EXPECT_NE(robust.out.find("perte cauchy (échelle 1)"), std::string::npos) << robust.out;
  EXPECT_EQ(plain.out.find("perte "), std::string::npos);
}

TEST(BatchLoss, WhatCannotTakeALossRefusesIt) {
  struct Refusal {
    std::vector<std::string> extra;
    int code;
  };
  const Refusal refusals[] = {
      {{"--loss", "huber", "--method", "lm"}, kExitMethodRefused},
      {{"--loss", "huber", "--method", "mc"}, kExitMethodRefused},
      {{"--loss", "tukey"}, kExitBadOption},
      {{"--loss", "huber:0"}, kExitBadOption},
      {{"--loss", "huber:-1"}, kExitBadOption},
      {{"--loss", "huber:abc"}, kExitBadOption},
      {{"--loss", "huber:"}, kExitBadOption},
      {{"--loss", "huber", "--starts", "3"}, kExitBadOption},
  };
  for (const Refusal& refusal : refusals) {
    std::vector<std::string> args = {"fit", DataPath("outliers.txt"), "A*EXP(B*X)", "--start",
                                     "A=2,B=0.3"};
    args.insert(args.end(), refusal.extra.begin(), refusal.extra.end());
    const auto r = RunKorvelan(args);
    EXPECT_EQ(r.code, refusal.code) << refusal.extra[1] << r.err;
    EXPECT_FALSE(r.err.empty());
  }
}

}  // namespace
}  // namespace korvelan

// The batch fit's statuses from the diagnostics of its result: degenerate
// when the coefficients are not all determined, the names the data leave
// undetermined or a bound holds, the diagnostics for every method, and the
// many starts that give one answer whatever the threads.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BatchTestSupport.h"
#include "batch/BatchExit.h"

namespace korvelan {
namespace {

using batchtest::DataPath;
using batchtest::JsonText;
using batchtest::RunKorvelan;
using namespace korvelan::batch;

// The names of a JSON list of strings after "key":.
std::vector<std::string> JsonNames(const std::string& json, const std::string& key) {
  std::vector<std::string> names;
  const size_t at = json.find("\"" + key + "\": [");
  if (at == std::string::npos) return {"<absent>"};
  const size_t end = json.find(']', at);
  size_t q = json.find('"', at + key.size() + 4);
  while (q != std::string::npos && q < end) {
    const size_t close = json.find('"', q + 1);
    names.push_back(json.substr(q + 1, close - q - 1));
    q = json.find('"', close + 1);
  }
  std::sort(names.begin(), names.end());
  return names;
}

struct VerdictCase {
  const char* what;
  std::vector<std::string> args;
  const char* status;
  int code;
  std::vector<std::string> undetermined, at_bound;
};

TEST(BatchVerdict, TheStatusSaysWhetherTheCoefficientsAreDetermined) {
  const std::string reference = DataPath("reference.txt");
  const std::string twin = "A*EXP(B*X)+C*EXP(D*X)";
  const VerdictCase cases[] = {
      {"a determined minimum",
       {reference, "A*EXP(B*X)", "--start", "A=1,B=0.1"},
       "converged",
       kExitOk,
       {},
       {}},
      // From B = 10 the fit flattens A to nothing: neither is fixed by the points.
      {"a start far off",
       {reference, "A*EXP(B*X)", "--start", "A=1,B=10"},
       "degenerate",
       kExitDegenerate,
       {"A", "B"},
       {}},
      // Ten times off, both rates meet: the two terms become one.
      {"two decays from ten times off",
       {DataPath("biexp.txt"), twin, "--start", "A=30,B=-13,C=20,D=-2"},
       "degenerate",
       kExitDegenerate,
       {"A", "B", "C", "D"},
       {}},
      {"two decays from near",
       {DataPath("biexp.txt"), twin, "--start", "A=0.3,B=-0.13,C=0.2,D=-0.02"},
       "converged",
       kExitOk,
       {},
       {}},
      {"a bound that holds",
       {reference, "A*EXP(B*X)", "--start", "A=1,B=0.1", "--bounds", "A=0:1.9"},
       "converged",
       kExitOk,
       {},
       {"A"}},
  };
  for (const VerdictCase& c : cases) {
    std::vector<std::string> args = {"fit"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back("--json");
    const auto r = RunKorvelan(args);
    EXPECT_EQ(r.code, c.code) << c.what << "\n" << r.err;
    EXPECT_EQ(JsonText(r.out, "status"), c.status) << c.what;
    EXPECT_EQ(JsonNames(r.out, "undetermined"), c.undetermined) << c.what;
    EXPECT_EQ(JsonNames(r.out, "at_bound"), c.at_bound) << c.what;
  }
}

TEST(BatchVerdict, ACoefficientOnItsBoundHasNoStandardErrorAndTheOthersTheirMinimum) {
  const auto r = RunKorvelan({"fit", DataPath("reference.txt"), "A*EXP(B*X)", "--start",
                              "A=1,B=0.1", "--bounds", "A=0:1.9", "--json"});
  ASSERT_EQ(r.code, kExitOk) << r.err;
  EXPECT_NE(r.out.find("\"A\": {\"value\": 1.9, \"stderr\": null"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"correlation\": [[null, null], [null, 1]]"), std::string::npos) << r.out;
  // B's own minimum with A held at 1.9: the gradient along it is zero.
  EXPECT_LT(batchtest::JsonNumber(r.out, "max_gradient"), 1e-8) << r.out;
}

TEST(BatchVerdict, AStartOutsideItsBoundsIsAnOptionError) {
  const auto r = RunKorvelan({"fit", DataPath("reference.txt"), "A*EXP(B*X)", "--start",
                              "A=5,B=0.1", "--bounds", "A=0:1.9"});
  EXPECT_EQ(r.code, kExitBadOption) << r.err;
  EXPECT_TRUE(r.out.empty());
}

// The lines that follow distance, for every method, in this order.
TEST(BatchVerdict, EveryMethodReportsItsDiagnostics) {
  const std::vector<std::string> keys = {"termination", "evaluations",  "max_gradient", "rank",
                                         "condition",   "undetermined", "at_bound"};
  for (const char* method : {"tr", "lm", "mc"}) {
    const auto r = RunKorvelan({"fit", DataPath("reference.txt"), "A*EXP(B*X)", "--start",
                                "A=1,B=0.1", "--method", method});
    ASSERT_EQ(r.code, kExitOk) << method << r.err;
    size_t at = r.out.find("\ndistance ");
    ASSERT_NE(at, std::string::npos) << method;
    for (const std::string& key : keys) {
      const size_t next = r.out.find("\n" + key + " ", at);
      EXPECT_NE(next, std::string::npos) << method << " " << key << "\n" << r.out;
      if (next != std::string::npos) at = next;
    }
    EXPECT_NE(r.out.find("\nrank 2\n"), std::string::npos) << method << r.out;
    const auto json = RunKorvelan({"fit", DataPath("reference.txt"), "A*EXP(B*X)", "--start",
                                   "A=1,B=0.1", "--method", method, "--json"});
    for (const char* key : {"\"warnings\": [", "\"notes\": [", "\"evaluations\": "})
      EXPECT_NE(json.out.find(key), std::string::npos) << method << " " << key;
    EXPECT_GT(batchtest::JsonNumber(json.out, "evaluations"), 2) << method;
  }
}

// lm and mc keep the program's verdict, the one its menus show: from B = 10
// they say what they said before, with the diagnostics beside it.
TEST(BatchVerdict, ProgramMethodsKeepTheirOwnVerdict) {
  for (const char* method : {"lm", "mc"}) {
    const auto r = RunKorvelan({"fit", DataPath("reference.txt"), "A*EXP(B*X)", "--start",
                                "A=1,B=10", "--method", method, "--json"});
    EXPECT_NE(JsonText(r.out, "status"), "degenerate") << method << r.out;
    EXPECT_NE(r.code, kExitDegenerate) << method;
    EXPECT_NE(r.out.find("\"rank\": "), std::string::npos) << method;
  }
}

TEST(BatchVerdict, ManyStartsGiveTheSameAnswerOnOneThreadAsOnEight) {
  const std::vector<std::string> fit = {"fit",
                                        DataPath("biexp.txt"),
                                        "A*EXP(B*X)+C*EXP(D*X)",
                                        "--start",
                                        "A=1,B=-1,C=1,D=-0.1",
                                        "--starts",
                                        "8",
                                        "--seed",
                                        "7",
                                        "--json"};
  std::vector<std::string> one = fit, eight = fit;
  one.insert(one.end(), {"--threads", "1"});
  eight.insert(eight.end(), {"--threads", "8"});
  const auto a = RunKorvelan(one), b = RunKorvelan(eight);
  ASSERT_EQ(a.code, kExitOk) << a.err;
  EXPECT_EQ(a.out, b.out);
  EXPECT_EQ(batchtest::JsonNumber(a.out, "starts"), 9);
  EXPECT_GE(batchtest::JsonNumber(a.out, "starts_at_best"), 1);
  EXPECT_LE(batchtest::JsonNumber(a.out, "starts_at_best"),
            batchtest::JsonNumber(a.out, "starts_converged"));
  // Another seed draws other starts: their evaluations differ.
  std::vector<std::string> other = one;
  other[8] = "8";
  const auto c = RunKorvelan(other);
  EXPECT_NE(batchtest::JsonNumber(a.out, "evaluations"),
            batchtest::JsonNumber(c.out, "evaluations"));
}

TEST(BatchVerdict, StartsAreRefusedWhereThereIsOnlyOneStart) {
  struct Refusal {
    std::vector<std::string> extra;
    int code;
  };
  const Refusal refusals[] = {
      {{"--method", "lm", "--starts", "4"}, kExitMethodRefused},
      {{"--method", "mc", "--starts", "4"}, kExitMethodRefused},
      {{"--starts", "0"}, kExitBadOption},
      {{"--starts", "x"}, kExitBadOption},
      {{"--seed", "-1", "--starts", "2"}, kExitBadOption},
  };
  for (const Refusal& refusal : refusals) {
    std::vector<std::string> args = {"fit", DataPath("reference.txt"), "A*EXP(B*X)", "--start",
                                     "A=1,B=0.1"};
    args.insert(args.end(), refusal.extra.begin(), refusal.extra.end());
    const auto r = RunKorvelan(args);
    EXPECT_EQ(r.code, refusal.code) << refusal.extra.back() << r.err;
    EXPECT_FALSE(r.err.empty());
  }
}

}  // namespace
}  // namespace korvelan

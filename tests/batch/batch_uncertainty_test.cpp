// The uncertainties of korvelan fit as a user gets them: the bands and the
// profile intervals printed by the program against scipy's delta method and
// lmfit's conf_interval on the same file, the criteria in every output, the
// report, the trace file, and every option that must be refused.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "BatchTestSupport.h"
#include "fit/CurveTestSupport.h"

namespace korvelan {
namespace {

using batchtest::RunKorvelan;
using batchtest::TempDir;

// y = 5 exp(-0.8 x) + 1 with a deterministic noise, with sigma when asked.
std::string DecayPoints(int n, bool sigma) {
  curvetest::Noise noise(3);
  std::ostringstream t;
  for (int i = 0; i < n; ++i) {
    const double x = 6.0 * i / (n - 1);
    const double s = 0.05 * (1 + i % 2);
    t << curvetest::Exact(x) << ' ' << curvetest::Exact(5 * std::exp(-0.8 * x) + 1 + noise.Next(s));
    if (sigma) t << ' ' << s;
    t << '\n';
  }
  return t.str();
}

std::string Write(const TempDir& dir, const std::string& name, const std::string& text) {
  std::ofstream(dir.Path(name)) << text;
  return dir.Path(name);
}

// The words of every output line whose key is `key`, the key left out.
std::vector<std::vector<std::string>> Lines(const std::string& out, const std::string& key) {
  std::vector<std::vector<std::string>> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string first;
    words >> first;
    if (first != key) continue;
    lines.emplace_back();
    for (std::string w; words >> w;) lines.back().push_back(w);
  }
  return lines;
}

// The reference script's input for the points of `file` (x y [sigma]).
std::string PeerPoints(const std::string& text) {
  std::istringstream in(text);
  std::string points;
  for (std::string line; std::getline(in, line);) points += "point " + line + "\n";
  return points;
}

const std::vector<std::string> kDecay = {"A*EXP(-B*X)+C", "--start", "A=4,B=1,C=0.5"};

std::vector<std::string> FitArgs(const std::string& file, std::vector<std::string> more) {
  std::vector<std::string> args = {"fit", file};
  args.insert(args.end(), kDecay.begin(), kDecay.end());
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

TEST(BatchUncertainty, BandsAreScipysDeltaMethod) {
  TempDir dir;
  struct Case {
    const char* name;
    bool sigma;
    std::vector<std::string> options;
    std::string peer;  // the reference's extra lines
  };
  const Case cases[] = {
      {"unweighted", false, {}, ""},
      {"weighted, sigma of a new point",
       true,
       {"--sigma", "--band-sigma", "0.07"},
       "newsigma 0.07\n"},
      {"weighted, absolute",
       true,
       {"--absolute-sigma", "--band-sigma", "0.07"},
       "newsigma 0.07\nabsolute\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = DecayPoints(25, c.sigma);
    const std::string file = Write(dir, "decay.txt", text);
    std::vector<std::string> options = {"--band", "0.9", "--band-x", "0,0.7,3,6,7.5"};
    options.insert(options.end(), c.options.begin(), c.options.end());
    const batchtest::ProcessResult r = RunKorvelan(FitArgs(file, options));
    ASSERT_EQ(r.code, 0) << r.err;
    const auto band = Lines(r.out, "band");
    ASSERT_EQ(band.size(), 5u) << r.out;
    const std::vector<double> want = curvetest::PythonNumbers(
        "uncertainty_reference.py",
        "mode band\nmodel expdecay\nstart 4 1 0.5\nlevel 0.9\nbandx 0 0.7 3 6 7.5\n" + c.peer +
            PeerPoints(text),
        "batch_band.txt");
    ASSERT_EQ(want.size(), 25u);
    for (size_t i = 0; i < band.size(); ++i) {
      ASSERT_EQ(band[i].size(), 6u);
      const double scale = want[5 * i + 4] - want[5 * i + 3];
      for (size_t k = 0; k < 5; ++k)
        EXPECT_NEAR(std::stod(band[i][k + 1]), want[5 * i + k], 1e-6 * scale)
            << "x=" << band[i][0] << " column " << k;
    }
  }
}

TEST(BatchUncertainty, ProfileIntervalsAreLmfitsConfInterval) {
  TempDir dir;
  const std::string text = DecayPoints(20, false);
  const std::string file = Write(dir, "decay.txt", text);
  const batchtest::ProcessResult r = RunKorvelan(FitArgs(file, {"--profile"}));
  ASSERT_EQ(r.code, 0) << r.err;
  const auto profile = Lines(r.out, "profile");
  const std::vector<double> want = curvetest::PythonNumbers(
      "uncertainty_reference.py",
      "mode profile\nmodel expdecay\nstart 4 1 0.5\nlevels 0.6827 0.95\n" + PeerPoints(text),
      "batch_profile.txt");
  ASSERT_EQ(want.size(), 3u + 12u + 4u);
  ASSERT_EQ(profile.size(), 6u) << r.out;
  const char* names[] = {"A", "B", "C"};
  for (size_t i = 0; i < profile.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(profile[i][0], names[i / 2]);
    EXPECT_EQ(profile[i][1], i % 2 == 0 ? "0.6827" : "0.95");
    for (size_t side = 0; side < 2; ++side) {
      const double theirs = want[3 + 2 * i + side];
      EXPECT_NEAR(std::stod(profile[i][2 + side]), theirs, 1e-4 * std::fabs(theirs));
    }
  }
  // The criteria beside them, as lmfit and scipy.stats give them.
  const double* criteria = &want[want.size() - 4];
  const char* keys[] = {"aic", "bic", "loglik", "aicc"};
  for (size_t k = 0; k < 4; ++k) {
    const auto line = Lines(r.out, keys[k]);
    ASSERT_EQ(line.size(), 1u) << keys[k];
    EXPECT_NEAR(std::stod(line[0][0]), criteria[k], 1e-9 * std::fabs(criteria[k])) << keys[k];
  }
  // And the symmetric intervals inside the profile's, for this curve.
  EXPECT_EQ(Lines(r.out, "interval").size(), 6u);
}

TEST(BatchUncertainty, JsonHoldsTheBandTheProfileAndTheCriteria) {
  TempDir dir;
  const std::string file = Write(dir, "decay.txt", DecayPoints(12, false));
  const batchtest::ProcessResult r =
      RunKorvelan(FitArgs(file, {"--json", "--band", "0.95", "--band-points", "4", "--profile",
                                 "--profile-levels", "0.9"}));
  ASSERT_EQ(r.code, 0) << r.err;
  for (const char* key : {"aic", "bic", "aicc", "loglik"})
    EXPECT_TRUE(std::isfinite(batchtest::JsonNumber(r.out, key))) << key;
  EXPECT_NE(r.out.find("\"band\": {\"level\": 0.95, \"x\": [0, 2, 4, 6]"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\"confidence\": [["), std::string::npos);
  EXPECT_NE(r.out.find("\"profile\": [{\"name\": \"A\", \"level\": 0.9, \"low\": "),
            std::string::npos);
  EXPECT_NE(r.out.find("\"symmetric\": ["), std::string::npos);
  // Every member of the fit's own object is still there, the object closed once.
  EXPECT_NE(r.out.find("\"covariance\": [["), std::string::npos);
  EXPECT_EQ(r.out.substr(r.out.size() - 2), "}\n");
}

TEST(BatchUncertainty, AiccWithoutRoomIsNull) {
  TempDir dir;
  // Four points, three coefficients: n - k - 1 = 0.
  const std::string file = Write(dir, "four.txt", "0 6\n1 3.2\n2 2.0\n3 1.4\n");
  const batchtest::ProcessResult text = RunKorvelan(FitArgs(file, {}));
  ASSERT_EQ(text.code, 0) << text.err;
  ASSERT_EQ(Lines(text.out, "aicc").size(), 1u);
  EXPECT_EQ(Lines(text.out, "aicc")[0][0], "-");
  EXPECT_NE(Lines(text.out, "aic")[0][0], "-");
  const batchtest::ProcessResult json = RunKorvelan(FitArgs(file, {"--json"}));
  EXPECT_NE(json.out.find("\"aicc\": null"), std::string::npos);
}

TEST(BatchUncertainty, WeightedWithoutTheSigmaOfANewPointGivesTheConfidenceBandAndANote) {
  TempDir dir;
  const std::string file = Write(dir, "decay.txt", DecayPoints(12, true));
  const batchtest::ProcessResult r =
      RunKorvelan(FitArgs(file, {"--sigma", "--band", "0.95", "--band-x", "1,2"}));
  ASSERT_EQ(r.code, 0) << r.err;
  const auto band = Lines(r.out, "band");
  ASSERT_EQ(band.size(), 2u);
  for (const auto& line : band) {
    EXPECT_EQ(line[4], "-");
    EXPECT_EQ(line[5], "-");
    EXPECT_LT(std::stod(line[2]), std::stod(line[3]));
  }
  EXPECT_NE(r.out.find("note bande : "), std::string::npos) << r.out;
  const batchtest::ProcessResult json =
      RunKorvelan(FitArgs(file, {"--sigma", "--band", "0.95", "--band-x", "1", "--json"}));
  EXPECT_NE(json.out.find("\"prediction\": [null]"), std::string::npos) << json.out;
}

TEST(BatchUncertainty, AnXWithoutAValueIsAnErrorLineAndNullInJson) {
  TempDir dir;
  const std::string file = Write(dir, "root.txt", "1 2.1\n2 2.9\n4 4.05\n9 6.1\n16 7.9\n");
  const std::vector<std::string> base = {"fit",    file,   "A*SQRT(X)+B", "--start", "A=1,B=1",
                                         "--band", "0.95", "--band-x",    "4,-1,9"};
  const batchtest::ProcessResult r = RunKorvelan(base);
  ASSERT_EQ(r.code, 0) << r.err;
  const auto band = Lines(r.out, "band");
  ASSERT_EQ(band.size(), 3u);
  EXPECT_EQ(band[0].size(), 6u);
  ASSERT_GE(band[1].size(), 3u);
  EXPECT_EQ(band[1][0], "-1");
  EXPECT_EQ(band[1][1], "erreur");
  EXPECT_GT(band[1].size(), 3u) << "the error's message";
  EXPECT_EQ(band[2].size(), 6u);
  std::vector<std::string> json = base;
  json.push_back("--json");
  const batchtest::ProcessResult j = RunKorvelan(json);
  EXPECT_NE(j.out.find("\"confidence\": [["), std::string::npos);
  EXPECT_NE(j.out.find("], null, ["), std::string::npos) << j.out;
}

TEST(BatchUncertainty, SeveralDataSetsHaveABandEach) {
  TempDir dir;
  const std::string one = Write(dir, "one.txt", DecayPoints(10, false));
  const std::string two = Write(dir, "two.txt", DecayPoints(14, false));
  const std::vector<std::string> args = {"fit",      one,    two,        "A*EXP(-B*X)+C",
                                         "--shared", "B",    "--start",  "A=4,B=1,C=0.5",
                                         "--band",   "0.95", "--band-x", "1,2"};
  const batchtest::ProcessResult r = RunKorvelan(args);
  ASSERT_EQ(r.code, 0) << r.err;
  const auto band = Lines(r.out, "band");
  ASSERT_EQ(band.size(), 4u) << r.out;
  EXPECT_EQ(band[0][0], "1");
  EXPECT_EQ(band[3][0], "2");
  std::vector<std::string> json = args;
  json.push_back("--json");
  const batchtest::ProcessResult j = RunKorvelan(json);
  EXPECT_NE(j.out.find("\"band\": [{\"set\": 1, "), std::string::npos) << j.out;
  EXPECT_NE(j.out.find("{\"set\": 2, "), std::string::npos);
}

TEST(BatchUncertainty, ACoefficientHeldByABoundHasAnOpenSide) {
  TempDir dir;
  const std::string file = Write(dir, "decay.txt", DecayPoints(20, false));
  // C is held at or below 1.002, just above its optimum near 1: the upper
  // side cannot reach the threshold.
  const batchtest::ProcessResult r = RunKorvelan(
      FitArgs(file, {"--bounds", "C=0:1.002", "--profile", "--profile-levels", "0.95"}));
  ASSERT_EQ(r.code, 0) << r.err;
  const auto profile = Lines(r.out, "profile");
  ASSERT_EQ(profile.size(), 3u) << r.out;
  EXPECT_EQ(profile[2][0], "C");
  EXPECT_NE(profile[2][2], "-");
  EXPECT_EQ(profile[2][3], "-");
  EXPECT_NE(r.out.find("note profil C 0.95 : borne haute ouverte"), std::string::npos) << r.out;
}

TEST(BatchUncertainty, TheTraceFileHoldsEveryRefit) {
  TempDir dir;
  const std::string file = Write(dir, "decay.txt", DecayPoints(15, false));
  const batchtest::ProcessResult r =
      RunKorvelan(FitArgs(file, {"--profile", "--profile-trace", dir.Path("trace.txt")}));
  ASSERT_EQ(r.code, 0) << r.err;
  std::istringstream trace(batchtest::ReadFile(dir.Path("trace.txt")));
  std::string header;
  std::getline(trace, header);
  EXPECT_EQ(header.substr(0, 1), "#");
  std::map<std::string, int> refits;
  for (std::string line; std::getline(trace, line);) {
    std::istringstream words(line);
    std::string name;
    words >> name;
    std::vector<double> numbers;
    for (double v; words >> v;) numbers.push_back(v);
    ASSERT_EQ(numbers.size(), 5u) << line;  // value, S, then A, B, C
    ++refits[name];
  }
  for (const char* name : {"A", "B", "C"}) EXPECT_GE(refits[name], 5) << name;
  // A trace that cannot be written fails the command.
  const batchtest::ProcessResult bad =
      RunKorvelan(FitArgs(file, {"--profile", "--profile-trace", dir.Path("none/trace.txt")}));
  EXPECT_EQ(bad.code, 9) << bad.err;
}

TEST(BatchUncertainty, TheReportTellsTheFitInFrench) {
  TempDir dir;
  const std::string file = Write(dir, "decay.txt", DecayPoints(15, false));
  const batchtest::ProcessResult r = RunKorvelan(FitArgs(file, {"--report", "--profile"}));
  ASSERT_EQ(r.code, 0) << r.err;
  for (const char* part : {"[[Ajustement]]", "méthode", "convergé", "[[Coefficients]]", "A :", "±",
                           "profil 95 % : [", "[[Corrélations]]", "C(B, C)", "AIC"})
    EXPECT_NE(r.out.find(part), std::string::npos) << part << "\n" << r.out;
  EXPECT_TRUE(Lines(r.out, "method").empty()) << "the report replaces the key-value lines";
  const batchtest::ProcessResult j = RunKorvelan(FitArgs(file, {"--report", "--json"}));
  EXPECT_NE(j.out.find("\"report\": \"[[Ajustement]]"), std::string::npos) << j.out;
}

TEST(BatchUncertainty, OptionsThatDoNotGoTogetherAreRefused) {
  TempDir dir;
  const std::string file = Write(dir, "decay.txt", DecayPoints(10, true));
  struct Case {
    std::vector<std::string> options;
    int code;
    const char* message;
  };
  const Case cases[] = {
      {{"--band", "1.5"}, 2, "--band"},
      {{"--band", "0"}, 2, "--band"},
      {{"--band-x", "1,2"}, 2, "--band-x va avec --band"},
      {{"--band", "0.9", "--band-x", "1,x"}, 2, "--band-x"},
      {{"--band", "0.9", "--band-x", "1", "--band-points", "5"}, 2, "s'excluent"},
      {{"--band", "0.9", "--band-points", "0"}, 2, "--band-points"},
      {{"--band", "0.9", "--band-sigma", "0.1"}, 2, "--band-sigma"},
      {{"--sigma", "--band", "0.9", "--band-sigma", "-1"}, 2, "--band-sigma"},
      {{"--profile-levels", "0.9"}, 2, "--profile-levels va avec --profile"},
      {{"--profile-trace", "t.txt"}, 2, "--profile-trace va avec --profile"},
      {{"--profile", "--profile-levels", "0.9,abc"}, 2, "--profile-levels"},
      {{"--profile=1"}, 2, "--profile ne prend pas de valeur"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options[0] + (c.options.size() > 1 ? " " + c.options[1] : ""));
    const batchtest::ProcessResult r = RunKorvelan(FitArgs(file, c.options));
    EXPECT_EQ(r.code, c.code) << r.out;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

TEST(BatchUncertainty, ErrorsInXHaveTheirProfileAndTheirBand) {
  const batchtest::ProcessResult r =
      RunKorvelan({"fit", batchtest::DataPath("odr.txt"), "a*EXP(b*X)", "--start", "a=1,b=0.1",
                   "--sigma", "--xsigma", "--profile", "--profile-levels", "0.95"});
  ASSERT_EQ(r.code, 0) << r.err;
  const auto profile = Lines(r.out, "profile");
  ASSERT_EQ(profile.size(), 2u) << r.out;
  for (const auto& line : profile) {
    ASSERT_EQ(line.size(), 4u);
    EXPECT_LT(std::stod(line[2]), std::stod(line[3])) << line[0];
  }
  // The band, from ODRPACK's covariance.
  const batchtest::ProcessResult band =
      RunKorvelan({"fit", batchtest::DataPath("odr.txt"), "a*EXP(b*X)", "--start", "a=1,b=0.1",
                   "--sigma", "--xsigma", "--band", "0.95", "--band-points", "3"});
  EXPECT_EQ(band.code, 0) << band.err;
  EXPECT_EQ(Lines(band.out, "band").size(), 3u);
}

}  // namespace
}  // namespace korvelan

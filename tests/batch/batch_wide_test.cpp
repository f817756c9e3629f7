// The batch mode on the wide form of the language: coefficients by name and
// their order, more than six of them, several data sets sharing some, errors
// in x, and what each refuses with its exit code.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "BatchTestSupport.h"
#include "batch/BatchExit.h"

namespace korvelan {
namespace {

using batchtest::DataPath;
using batchtest::JsonNumber;
using batchtest::ReadFile;
using batchtest::RunKorvelan;
using namespace korvelan::batch;

// The text of a JSON list after "key": (its brackets included).
std::string JsonList(const std::string& json, const std::string& key) {
  const size_t at = json.find("\"" + key + "\": [");
  if (at == std::string::npos) return "";
  const size_t start = at + key.size() + 4;
  return json.substr(start, json.find(']', start) - start + 1);
}

double Value(const std::string& json, const std::string& name, const char* key = "value") {
  const size_t at = json.find("\"" + name + "\": {\"value\"");
  return at == std::string::npos ? std::nan("") : JsonNumber(json, key, at);
}

TEST(BatchWide, CoefficientsAreNamedAndOrdered) {
  const std::string ref = DataPath("reference.txt");
  const struct {
    const char* formula;
    const char* start;
    const char* fix;
    const char* all;       // coefficient_names
    const char* adjusted;  // names
  } cases[] = {
      {"A*EXP(B*X)", "A=1,B=0.1", nullptr, "[\"A\", \"B\"]", "[\"A\", \"B\"]"},
      // The letters A..F keep their order whatever comes first.
      {"EXP(B*X)*A", "a=1,b=0.1", nullptr, "[\"A\", \"B\"]", "[\"A\", \"B\"]"},
      // Names in order of first appearance, reported as first written,
      // matched without regard to case.
      {"Amp*EXP(X/tau)", "AMP=1,TAU=5", nullptr, "[\"Amp\", \"tau\"]", "[\"Amp\", \"tau\"]"},
      {"k*EXP(r*X)+c0", "k=1,r=0.1,c0=0", "c0", "[\"k\", \"r\", \"c0\"]", "[\"k\", \"r\"]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.formula);
    std::vector<std::string> args = {"fit", ref, c.formula, "--start", c.start, "--json"};
    if (c.fix != nullptr) args.insert(args.end(), {"--fix", c.fix});
    const auto r = RunKorvelan(args);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(JsonList(r.out, "coefficient_names"), c.all) << r.out;
    EXPECT_EQ(JsonList(r.out, "names"), c.adjusted) << r.out;
  }
  // The same fit under other names has the same numbers.
  const auto letters = RunKorvelan({"fit", ref, "A*EXP(B*X)", "--start", "A=1,B=0.1", "--json"});
  const auto named =
      RunKorvelan({"fit", ref, "amp*EXP(rate*X)", "--start", "amp=1,rate=0.1", "--json"});
  EXPECT_NEAR(Value(named.out, "amp"), Value(letters.out, "A"), 1e-12);
  EXPECT_NEAR(Value(named.out, "rate", "stderr"), Value(letters.out, "B", "stderr"), 1e-12);
  // The text lines name them too.
  const auto text = RunKorvelan({"fit", ref, "amp*EXP(rate*X)", "--start", "amp=1,rate=0.1"});
  EXPECT_NE(text.out.find("\namp 2.00097"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("\ncorrelation amp rate -0.977"), std::string::npos) << text.out;
}

TEST(BatchWide, MoreThanSixCoefficients) {
  // y = 1 + x^2 exactly: a polynomial of degree 7 finds it.
  std::string points;
  for (int i = 0; i < 12; ++i)
    points += std::to_string(i * 0.5) + " " + std::to_string(1 + i * i * 0.25) + "\n";
  const auto r = RunKorvelan({"fit", "-", "c0+c1*X+c2*X^2+c3*X^3+c4*X^4+c5*X^5+c6*X^6+c7*X^7",
                              "--start", "c0=0,c1=0,c2=0,c3=0,c4=0,c5=0,c6=0,c7=0", "--json"},
                             points);
  ASSERT_EQ(r.code, 0) << r.err;
  const double expected[] = {1, 0, 1, 0, 0, 0, 0, 0};
  for (int k = 0; k < 8; ++k)
    EXPECT_NEAR(Value(r.out, "c" + std::to_string(k)), expected[k], 1e-6) << k;
  EXPECT_EQ(JsonNumber(r.out, "ndf"), 12 - 8);
}

TEST(BatchWide, SeveralDataSetsShareTheCoefficientsTheyAreToldTo) {
  const std::string one = DataPath("decay1.txt"), two = DataPath("decay2.txt");
  const std::string formula = "amp*EXP(-X/tau)";
  // Nothing shared: the joint fit is the two separate fits.
  const auto joint = RunKorvelan({"fit", one, two, formula, "--start", "amp=1,tau=1", "--json"});
  ASSERT_EQ(joint.code, 0) << joint.err;
  EXPECT_EQ(JsonList(joint.out, "coefficient_names"),
            "[\"amp@1\", \"amp@2\", \"tau@1\", \"tau@2\"]");
  for (int s = 1; s <= 2; ++s) {
    const auto alone =
        RunKorvelan({"fit", s == 1 ? one : two, formula, "--start", "amp=1,tau=1", "--json"});
    ASSERT_EQ(alone.code, 0) << alone.err;
    EXPECT_NEAR(Value(joint.out, "amp@" + std::to_string(s)), Value(alone.out, "amp"), 1e-9);
    EXPECT_NEAR(Value(joint.out, "tau@" + std::to_string(s)), Value(alone.out, "tau"), 1e-9);
  }
  EXPECT_EQ(JsonNumber(joint.out, "points"), 22);

  // tau shared, the formula named by --formula; a start for one set alone.
  const auto shared = RunKorvelan({"fit", one, two, "--formula", formula, "--shared", "tau",
                                   "--start", "amp=1,tau=1,amp@2=3", "--fix", "amp@2"});
  ASSERT_EQ(shared.code, 0) << shared.err;
  EXPECT_NE(shared.out.find("\namp@2 3 fixe\n"), std::string::npos) << shared.out;
  EXPECT_NE(shared.out.find("\ntau "), std::string::npos) << shared.out;
  // One line per set after the distance: its file, points, rss and R².
  const size_t distance = shared.out.find("\ndistance ");
  ASSERT_NE(distance, std::string::npos);
  EXPECT_NE(shared.out.find("\nset 1 " + one + " 10 ", distance), std::string::npos) << shared.out;
  EXPECT_NE(shared.out.find("\nset 2 " + two + " 12 ", distance), std::string::npos) << shared.out;

  const auto json = RunKorvelan(
      {"fit", one, two, formula, "--shared", "tau", "--start", "amp=1,tau=1", "--json"});
  const std::string sets = json.out.substr(json.out.find("\"sets\": ["));
  EXPECT_NE(sets.find("{\"file\": \"" + one + "\", \"points\": 10, \"rss\": "), std::string::npos);
  EXPECT_NE(sets.find("{\"file\": \"" + two + "\", \"points\": 12, \"rss\": "), std::string::npos);
  // The sets' sums of squares add up to the joint one.
  const double rss1 = JsonNumber(sets, "rss"), rss2 = JsonNumber(sets, "rss", sets.find(two));
  EXPECT_NEAR(rss1 + rss2, JsonNumber(json.out, "rss"), 1e-15);
}

TEST(BatchWide, EachSetIsWeightedByItsOwnSigma) {
  batchtest::TempDir dir;
  std::ofstream(dir.Path("a.txt")) << "1 2.1 0.1\n2 3.9 0.2\n3 6.2 0.1\n4 7.7 0.4\n";
  std::ofstream(dir.Path("b.txt")) << "1 1.2 1\n2 1.9 0.5\n3 3.2 2\n4 3.9 1\n5 5.1 0.5\n";
  std::ofstream(dir.Path("sans.txt")) << "1 1.2\n2 1.9\n";
  const auto joint = RunKorvelan({"fit", dir.Path("a.txt"), dir.Path("b.txt"), "k*X+c", "--start",
                                  "k=1,c=0", "--sigma", "--json"});
  ASSERT_EQ(joint.code, 0) << joint.err;
  double chi2 = 0;
  for (const char* name : {"a.txt", "b.txt"}) {
    const int s = name[0] == 'a' ? 1 : 2;
    const auto alone =
        RunKorvelan({"fit", dir.Path(name), "k*X+c", "--start", "k=1,c=0", "--sigma", "--json"});
    ASSERT_EQ(alone.code, 0) << alone.err;
    EXPECT_NEAR(Value(joint.out, "k@" + std::to_string(s)), Value(alone.out, "k"), 1e-10);
    EXPECT_NEAR(Value(joint.out, "c@" + std::to_string(s)), Value(alone.out, "c"), 1e-10);
    chi2 += JsonNumber(alone.out, "rss");
  }
  EXPECT_NEAR(JsonNumber(joint.out, "rss"), chi2, 1e-12);
  const auto missing = RunKorvelan(
      {"fit", dir.Path("a.txt"), dir.Path("sans.txt"), "k*X+c", "--start", "k=1,c=0", "--sigma"});
  EXPECT_EQ(missing.code, kExitBadLine);
  EXPECT_NE(missing.err.find(dir.Path("sans.txt") + ", ligne 2"), std::string::npos) << missing.err;
}

TEST(BatchWide, ResidualsNameTheSetAndTheShiftOfX) {
  batchtest::TempDir dir;
  const auto sets = RunKorvelan({"fit", DataPath("decay1.txt"), DataPath("decay2.txt"),
                                 "amp*EXP(-X/tau)", "--shared", "tau", "--start", "amp=1,tau=1",
                                 "--residuals", dir.Path("jeux.txt")});
  ASSERT_EQ(sets.code, 0) << sets.err;
  const std::string joint = ReadFile(dir.Path("jeux.txt"));
  EXPECT_EQ(joint.rfind("# jeu x y F(x) residu\n1 0 ", 0), 0u) << joint;
  EXPECT_NE(joint.find("\n2 0.2 "), std::string::npos) << joint;
  EXPECT_EQ(std::count(joint.begin(), joint.end(), '\n'), 1 + 22);

  const auto odr = RunKorvelan({"fit", DataPath("odr.txt"), "A*EXP(B*X)", "--start", "A=1,B=0.2",
                                "--sigma", "--xsigma", "--residuals", dir.Path("odr.txt")});
  ASSERT_EQ(odr.code, 0) << odr.err;
  const std::string shifted = ReadFile(dir.Path("odr.txt"));
  EXPECT_EQ(shifted.rfind("# x y F(x+delta) residu delta\n", 0), 0u) << shifted;
  EXPECT_EQ(std::count(shifted.begin(), shifted.end(), '\n'), 1 + 10);
}

TEST(BatchWide, APlotOfAFormulaWithNames) {
  batchtest::TempDir dir;
  const auto r =
      RunKorvelan({"plot", DataPath("reference.txt"), "--formula", "amp*EXP(rate*X)", "--start",
                   "amp=1,rate=0.1", "--fit", "-o", dir.Path("g.svg"), "--style", "screen"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string svg = ReadFile(dir.Path("g.svg"));
  EXPECT_NE(svg.find(">F(x)=amp*EXP(rate*X)</text>"), std::string::npos);
  EXPECT_NE(svg.find(">DISTANCE=     0.001848</text>"), std::string::npos);
  // The program's bitmap shows letters only.
  const auto bmp = RunKorvelan({"plot", DataPath("reference.txt"), "--formula", "amp*EXP(rate*X)",
                                "--start", "amp=1,rate=0.1", "-o", dir.Path("g.bmp")});
  EXPECT_EQ(bmp.code, kExitMethodRefused) << bmp.err;
}

std::string ManyNames(int n) {
  std::string f;
  for (int k = 1; k <= n; ++k) f += (k > 1 ? "+c" : "c") + std::to_string(k) + "*X";
  return f;
}

TEST(BatchWide, EachRefusalHasItsCode) {
  batchtest::TempDir dir;
  const std::string ref = DataPath("reference.txt");
  const std::string one = DataPath("decay1.txt"), two = DataPath("decay2.txt");
  const std::string odr = DataPath("odr.txt");
  {
    std::ofstream(dir.Path("un.txt")) << "1 2\n";
    std::ofstream(dir.Path("sx.txt")) << "1 2 0.1 0.1\n2 4 0.1 0\n3 6 0.1 0.1\n";
  }
  const struct {
    const char* what;
    std::vector<std::string> args;
    int code;
    const char* says;
  } cases[] = {
      {"a name that is a function",
       {"fit", ref, "sin*X", "--start", "sin=1"},
       kExitCompileError,
       "« sin » est un mot du langage"},
      {"more than 64 coefficients", {"eval", ManyNames(65), "1"}, kExitCompileError, "64"},
      {"--shared names no coefficient",
       {"fit", one, two, "amp*EXP(-X/tau)", "--shared", "rate", "--start", "amp=1,tau=1"},
       kExitBadOption,
       "--shared : « rate »"},
      {"a set with fewer points than its coefficients",
       {"fit", one, dir.Path("un.txt"), "a*X+b", "--start", "a=1,b=0"},
       kExitTooFewPoints,
       "1 point(s) pour 2"},
      {"a set that is not there",
       {"fit", one, two, "amp*EXP(-X/tau)", "--start", "amp=1,tau=1,amp@3=1"},
       kExitBadOption,
       "amp@3"},
      {"a shared coefficient of one set",
       {"fit", one, two, "amp*EXP(-X/tau)", "--shared", "tau", "--start", "amp=1,tau@1=1"},
       kExitBadOption,
       "partagé"},
      {"no start for one set",
       {"fit", one, two, "amp*EXP(-X/tau)", "--shared", "tau", "--start", "amp@1=1,tau=1"},
       kExitMissingStart,
       "le coefficient amp@2 n'a pas de valeur de départ"},
      {"a name not in the formula",
       {"fit", ref, "amp*X", "--start", "amp=1,rate=2"},
       kExitBadOption,
       "le coefficient rate n'est pas dans la formule"},
      {"--xsigma without --sigma",
       {"fit", odr, "A*EXP(B*X)", "--start", "A=1,B=0.2", "--xsigma"},
       kExitBadOption,
       "--sigma"},
      {"--xsigma without its column",
       {"fit", DataPath("reference.txt"), "A*EXP(B*X)", "--start", "A=1,B=0.2", "--sigma",
        "--xsigma"},
       kExitBadLine,
       "ligne 3"},
      {"a sigma of x at 0",
       {"fit", dir.Path("sx.txt"), "A*X", "--start", "A=1", "--sigma", "--xsigma"},
       kExitBadLine,
       "ligne 2 : l'écart-type sigma de x doit être positif"},
      {"--xsigma on two sets",
       {"fit", odr, odr, "A*EXP(B*X)", "--start", "A=1,B=0.2", "--sigma", "--xsigma"},
       kExitBadOption,
       "un seul jeu"},
      {"lm on two sets",
       {"fit", one, two, "A*EXP(B*X)", "--start", "A=1,B=0.1", "--method", "lm"},
       kExitMethodRefused,
       "un jeu de données"},
      {"mc with errors in x",
       {"fit", odr, "A*EXP(B*X)", "--start", "A=1,B=0.2", "--sigma", "--xsigma", "--method", "mc"},
       kExitMethodRefused,
       "--xsigma"},
      {"lm with names",
       {"fit", ref, "amp*EXP(rate*X)", "--start", "amp=1,rate=0.1", "--method", "lm"},
       kExitMethodRefused,
       "pas amp, rate"},
      {"mc with seven coefficients",
       {"fit", ref, "A+B*X+C*X*X+D+E+F+G*X", "--start", "A=0,B=0,C=0,D=0,E=0,F=0,G=0", "--method",
        "mc"},
       kExitMethodRefused,
       "pas G"},
      {"--save of names",
       {"fit", ref, "amp*EXP(rate*X)", "--start", "amp=1,rate=0.1", "--save", dir.Path("x.COE")},
       kExitMethodRefused,
       "--save"},
      {"--save of two sets",
       {"fit", one, two, "A*EXP(-X/B)", "--start", "A=1,B=1", "--save", dir.Path("x.GEN")},
       kExitMethodRefused,
       "--save"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = RunKorvelan(c.args);
    EXPECT_EQ(r.code, c.code) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("korvelan : ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.Path("x.COE")));
  // 64 names are still a formula.
  std::vector<std::string> args = {"eval", ManyNames(64), "1"};
  for (int k = 1; k <= 64; ++k) args.push_back("c" + std::to_string(k) + "=1");
  const auto most = RunKorvelan(args);
  EXPECT_EQ(most.code, 0) << most.err;
  EXPECT_EQ(most.out, "1 64\n");
}

}  // namespace
}  // namespace korvelan

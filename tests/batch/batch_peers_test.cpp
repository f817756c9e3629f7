// The batch mode's joint fit of several data sets against lmfit, and its
// fit with errors in x against scipy.odr, to at least 5 digits: the values,
// their standard errors and the sum of squares (the residual variance for
// ODR). The peers run in Debian's Python found at configure time; the tests
// are skipped only where scipy or lmfit is missing.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "BatchTestSupport.h"

namespace korvelan {
namespace {

using batchtest::DataPath;
using batchtest::JsonNumber;
using batchtest::RunKorvelan;

std::string PeerScript(const std::string& name) {
  return (std::filesystem::path(__FILE__).parent_path() / "peers" / name).string();
}

bool PeersAvailable() {
  const std::string probe =
      std::string(KORVELAN_PYTHON) + " -c 'import scipy.odr, lmfit' 2>/dev/null";
  return std::system(probe.c_str()) == 0;
}

// The numbers a peer script prints, one a line.
std::vector<double> RunPeer(const std::string& script, const std::vector<std::string>& args) {
  std::string command =
      batchtest::Quote(KORVELAN_PYTHON) + " " + batchtest::Quote(PeerScript(script));
  for (const std::string& a : args) command += " " + batchtest::Quote(a);
  std::vector<double> numbers;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return numbers;
  std::string text;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) text += buffer;
  if (pclose(pipe) != 0) return {};
  std::istringstream words(text);
  for (double v; words >> v;) numbers.push_back(v);
  return numbers;
}

// The value (or standard error) of coefficient `name` in a fit's JSON.
double Coefficient(const std::string& json, const std::string& name, const char* key) {
  return JsonNumber(json, key, json.find("\"" + name + "\": {\"value\""));
}

void ExpectDigits(double ours, double theirs, const std::string& what) {
  EXPECT_NEAR(ours, theirs, 1e-5 * std::abs(theirs)) << what;
}

TEST(BatchPeers, AJointFitOfTwoSetsIsLmfits) {
  if (!PeersAvailable()) GTEST_SKIP() << "scipy or lmfit missing in " << KORVELAN_PYTHON;
  const std::string one = DataPath("decay1.txt"), two = DataPath("decay2.txt");
  const std::vector<double> peer = RunPeer("global_fit.py", {one, two});
  ASSERT_EQ(peer.size(), 7u);
  const auto r = RunKorvelan(
      {"fit", one, two, "amp*EXP(-X/tau)", "--shared", "tau", "--start", "amp=1,tau=1", "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  const char* names[] = {"amp@1", "amp@2", "tau"};
  for (size_t k = 0; k < 3; ++k) {
    ExpectDigits(Coefficient(r.out, names[k], "value"), peer[k], names[k]);
    ExpectDigits(Coefficient(r.out, names[k], "stderr"), peer[3 + k],
                 std::string(names[k]) + " stderr");
  }
  ExpectDigits(JsonNumber(r.out, "rss"), peer[6], "rss");
  EXPECT_EQ(JsonNumber(r.out, "ndf"), 22 - 3);
}

TEST(BatchPeers, ErrorsInXAreScipyOdrs) {
  if (!PeersAvailable()) GTEST_SKIP() << "scipy or lmfit missing in " << KORVELAN_PYTHON;
  const std::string data = DataPath("odr.txt");
  const std::vector<double> peer = RunPeer("odr_fit.py", {data});
  ASSERT_EQ(peer.size(), 7u);
  // The same columns named by --columns, in another order of options.
  for (const std::vector<std::string>& more :
       {std::vector<std::string>{"--sigma", "--xsigma"},
        std::vector<std::string>{"--xsigma", "--columns", "1,2,3,4", "--sigma"}}) {
    std::vector<std::string> args = {"fit", data, "A*EXP(B*X)", "--start", "A=1,B=0.2", "--json"};
    args.insert(args.end(), more.begin(), more.end());
    const auto r = RunKorvelan(args);
    ASSERT_EQ(r.code, 0) << r.err;
    ExpectDigits(Coefficient(r.out, "A", "value"), peer[0], "A");
    ExpectDigits(Coefficient(r.out, "B", "value"), peer[1], "B");
    ExpectDigits(Coefficient(r.out, "A", "stderr"), peer[2], "sd A");
    ExpectDigits(Coefficient(r.out, "B", "stderr"), peer[3], "sd B");
    ExpectDigits(JsonNumber(r.out, "reduced_chi2"), peer[4], "res_var");
  }
  // Absolute sigma: the same coefficients, the errors unscaled.
  const auto absolute = RunKorvelan({"fit", data, "A*EXP(B*X)", "--start", "A=1,B=0.2", "--json",
                                     "--absolute-sigma", "--xsigma"});
  ASSERT_EQ(absolute.code, 0) << absolute.err;
  ExpectDigits(Coefficient(absolute.out, "A", "value"), peer[0], "A");
  ExpectDigits(Coefficient(absolute.out, "A", "stderr"), peer[5], "absolute sd A");
  ExpectDigits(Coefficient(absolute.out, "B", "stderr"), peer[6], "absolute sd B");
}

}  // namespace
}  // namespace korvelan

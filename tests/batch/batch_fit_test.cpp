// korvelan fit as a process: the reference case of the fit statistics by
// every method, lm to the last bit against the interactive fit, bounds,
// fixed coefficients, weights and the files a fit writes.

#include <gtest/gtest.h>

#include <cmath>
#include <span>

#include "BatchTestSupport.h"
#include "editors/ApplicationRecord.h"
#include "editors/CoefficientRecord.h"
#include "editors/PointFileFormat.h"
#include "fit/FitCommand.h"
#include "formula/Compiler.h"
#include "frontend/headless/Headless.h"
#include "state/AppState.h"
#include "ui/NumberSyntax.h"

namespace korvelan {
namespace {

using batchtest::CoefficientAt;
using batchtest::DataPath;
using batchtest::JsonNumber;
using batchtest::JsonText;
using batchtest::RunKorvelan;

// Fits points through the program and compares what it prints with known figures, with a fit run
// inside the test process, or with a second run under other options. The formula and the start
// A=1, B=0.1 come back in many cases, which lets the results be set side by side. InteractiveFit
// works on the shared application state and leaves its result there, so its distance can be read
// from App() until the next call resets the state. The last test follows the written files back
// through their decoders and into another fit.
const char kFormula[] = "A*EXP(B*X)";

TEST(BatchFit, ReferenceCaseByEveryMethod) {
  // The figures gnuplot, fityk, scipy and lmfit agree on.
  for (const char* method : {"tr", "lm", "mc"}) {
    // Two forms of the same points, a plain table and a point file with its count line; both must
    // lead to the same figures.
    for (const char* data : {"reference.txt", "REFERENCE.DAT"}) {
      SCOPED_TRACE(std::string(method) + " " + data);
      const auto r = RunKorvelan(
          {"fit", DataPath(data), kFormula, "--start", "A=1,B=0.1", "--method", method, "--json"});
      ASSERT_EQ(r.code, 0) << r.err;
      // A converged fit writes nothing on standard error, not even a remark.
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(JsonText(r.out, "method"), method);
      EXPECT_EQ(JsonText(r.out, "status"), "converged");
      EXPECT_EQ(JsonNumber(r.out, "points"), 8);
      // The keys value and stderr appear once for each coefficient, so the searches below start
      // from the coefficient's own object.
      const size_t a = CoefficientAt(r.out, 'A'), b = CoefficientAt(r.out, 'B');
      ASSERT_NE(a, std::string::npos);
      ASSERT_NE(b, std::string::npos);
      // Tolerances are half a unit of the last digit given: 5e-7 for the six decimals of 2.000975,
      // 5e-8 for the seven of 0.0005131.
      EXPECT_NEAR(JsonNumber(r.out, "value", a), 2.000975, 5e-7);
      EXPECT_NEAR(JsonNumber(r.out, "stderr", a), 0.007192, 5e-7);
      EXPECT_NEAR(JsonNumber(r.out, "value", b), 0.299820, 5e-7);
      EXPECT_NEAR(JsonNumber(r.out, "stderr", b), 0.0005131, 5e-8);
      EXPECT_NE(r.out.find("\"names\": [\"A\", \"B\"]"), std::string::npos) << r.out;
      const size_t corr = r.out.find("\"correlation\": [[1, ");
      ASSERT_NE(corr, std::string::npos) << r.out;
      // The text searched for is 20 characters long, so the reading starts just after the diagonal
      // 1, at the correlation of A with B.
      EXPECT_NEAR(std::strtod(r.out.c_str() + corr + 20, nullptr), -0.978, 5e-4);
      EXPECT_NEAR(JsonNumber(r.out, "rss"), 0.00364328, 5e-9);
      // 8 points less 2 adjusted coefficients.
      EXPECT_EQ(JsonNumber(r.out, "ndf"), 6);
      EXPECT_NEAR(JsonNumber(r.out, "r2"), 0.999989, 5e-7);
      EXPECT_NEAR(JsonNumber(r.out, "distance"), 0.001848, 5e-7);
      EXPECT_NEAR(JsonNumber(r.out, "reduced_chi2"), JsonNumber(r.out, "rss") / 6, 1e-15);
    }
  }
}

TEST(BatchFit, PlainTextLines) {
  const auto r = RunKorvelan({"fit", DataPath("reference.txt"), kFormula, "--start", "A=1,B=0.1"});
  ASSERT_EQ(r.code, 0) << r.err;
  // The numbers are cut, not rounded, because more digits follow: B is 0.299820 to six decimals
  // but its full text begins 0.29981. The line end in front ties a key to the start of its line.
  for (const char* key : {"method tr\n", "status converged\n", "points 8\n", "\nA 2.00097",
                          "\nB 0.29981", "\ncorrelation A B -0.977", "\nrss 0.00364327",
                          "\nndf 6\n", "\nr2 0.99998", "\ndistance 0.00184"})
    EXPECT_NE(r.out.find(key), std::string::npos) << key << "\n" << r.out;
}

TEST(BatchFit, WithoutDegreesOfFreedomTheFiguresThatNeedThemAreMissing) {
  // Two points and two coefficients leave 8 - 2 of the reference case as 2 - 2 = 0 here. The fit
  // itself succeeds, but figures divided by the degrees of freedom do not exist: they are a dash
  // in the text and null in the JSON.
  const auto r = RunKorvelan({"fit", "-", "A*X+B", "--start", "A=1,B=0"}, "1 2\n2 4\n");
  ASSERT_EQ(r.code, 0) << r.err;
  for (const char* key :
       {"\nA 1.99", "\nndf 0\n", "\nresidual_sd -\n", "\nreduced_chi2 -\n", "\nnote "})
    EXPECT_NE(r.out.find(key), std::string::npos) << key << "\n" << r.out;
  EXPECT_NE(r.out.find(" -\nB "), std::string::npos) << r.out;  // A has no standard error
  const auto j = RunKorvelan({"fit", "-", "A*X+B", "--start", "A=1,B=0", "--json"}, "1 2\n2 4\n");
  EXPECT_NE(j.out.find("\"residual_sd\": null, \"reduced_chi2\": null"), std::string::npos)
      << j.out;
  EXPECT_NE(j.out.find("\"correlation\": null"), std::string::npos) << j.out;
}

// The interactive Levenberg-Marquardt fit of the same point file from the
// same typed start, on a headless PC.
std::array<double, kMaxCoefficients + 1> InteractiveFit(int16_t method) {
  HeadlessPc pc;
  ResetAppState();
  AppState& app = App();
  const std::string text = batchtest::ReadFile(DataPath("REFERENCE.DAT"));
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find("\r\n", start);
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  int16_t count = 0;
  EXPECT_TRUE(ParseCountLine(lines[0], count));
  app.PointCount = count;
  for (int i = 1; i <= count; ++i)
    EXPECT_TRUE(ParsePointLine(lines[static_cast<size_t>(i)], app.PointX[static_cast<size_t>(i)],
                               app.PointY[static_cast<size_t>(i)]));
  app.PointsMissing = 0;
  app.FormulaText = kFormula;
  int16_t error = 0;
  CompileFunction(app.FormulaText, app.CoefficientCount, error);
  EXPECT_EQ(error, 0);
  EXPECT_TRUE(ParseReal("1", app.Coefficients[1]));
  EXPECT_TRUE(ParseReal("0.1", app.Coefficients[2]));
  app.FunctionMissing = app.CoefficientsMissing = 0;
  pc.fe().Key("Enter");
  EXPECT_TRUE(RunScript([&] { FitCommand(method); }));
  EXPECT_EQ(app.FitState, 0);
  return app.Coefficients;
}

TEST(BatchFit, ProgramEnginesGiveTheInteractiveCoefficientsToTheLastBit) {
  for (auto [name, method] :
       {std::pair{"lm", kLevenbergMarquardtMethod}, std::pair{"mc", kLeastSquaresMethod}}) {
    SCOPED_TRACE(name);
    const auto expected = InteractiveFit(method);  // the working state's, 1-based
    const auto r = RunKorvelan({"fit", DataPath("REFERENCE.DAT"), kFormula, "--start", "A=1,B=0.1",
                                "--method", name, "--json"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(JsonNumber(r.out, "value", CoefficientAt(r.out, 'A')), expected[1]);
    EXPECT_EQ(JsonNumber(r.out, "value", CoefficientAt(r.out, 'B')), expected[2]);
    EXPECT_EQ(JsonNumber(r.out, "distance"), App().FitDistance);
  }
}

TEST(BatchFit, BoundsHoldACoefficientAtItsLimit) {
  const auto r = RunKorvelan({"fit", DataPath("reference.txt"), kFormula, "--start", "A=1,B=0.1",
                              "--bounds", "A=0:1.9", "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  // The free solution is near 2.000975, above the limit, so A must end exactly on 1.9 and not
  // merely close to it.
  EXPECT_EQ(JsonNumber(r.out, "value", CoefficientAt(r.out, 'A')), 1.9);
  // B alone adjusts to the points with A = 1.9: more than the free 0.29982.
  EXPECT_GT(JsonNumber(r.out, "value", CoefficientAt(r.out, 'B')), 0.3);
}

TEST(BatchFit, FixedCoefficientKeepsItsValueAndHasNoError) {
  const auto r = RunKorvelan(
      {"fit", DataPath("reference.txt"), kFormula, "--start", "A=1,B=0.3", "--fix", "B", "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  const size_t b = CoefficientAt(r.out, 'B');
  EXPECT_EQ(JsonNumber(r.out, "value", b), 0.3);
  // A null error together with the fixed mark tells a held coefficient from one whose error is
  // really 0.
  EXPECT_NE(r.out.find("{\"value\": 0.3, \"stderr\": null, \"fixed\": true}", b), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\"names\": [\"A\"]"), std::string::npos);
  // Only A is adjusted, so the count is 8 - 1 = 7; a fixed letter must not use up a degree of
  // freedom.
  EXPECT_EQ(JsonNumber(r.out, "ndf"), 7);
}

TEST(BatchFit, SigmaWeightsScaleTheChiSquare) {
  // Every sigma 0.1: the same coefficients and scaled errors, chi2 = RSS / 0.01.
  std::string table;
  // The ordinates stay text, so the program reads the same decimals as from the reference file.
  for (auto [x, y] : {std::pair{1, "2.70"},
                      {2, "3.62"},
                      {3, "4.93"},
                      {4, "6.62"},
                      {5, "8.99"},
                      {6, "12.07"},
                      {7, "16.35"},
                      {8, "22.01"}})
    table += std::to_string(x) + " " + y + " 0.1\n";
  const auto w =
      RunKorvelan({"fit", "-", kFormula, "--start", "A=1,B=0.1", "--sigma", "--json"}, table);
  ASSERT_EQ(w.code, 0) << w.err;
  const auto p =
      RunKorvelan({"fit", DataPath("reference.txt"), kFormula, "--start", "A=1,B=0.1", "--json"});
  const size_t wa = CoefficientAt(w.out, 'A'), pa = CoefficientAt(p.out, 'A');
  // Equal weights multiply the whole sum by one factor, which does not move its minimum.
  EXPECT_NEAR(JsonNumber(w.out, "value", wa), JsonNumber(p.out, "value", pa), 1e-12);
  // By default the errors are scaled by the square root of the reduced chi-square, so a common
  // sigma cancels out.
  EXPECT_NEAR(JsonNumber(w.out, "stderr", wa), JsonNumber(p.out, "stderr", pa), 1e-12);
  // Each residual is divided by 0.1 before squaring, so 0.00364328 becomes about 0.364328.
  EXPECT_NEAR(JsonNumber(w.out, "rss"), JsonNumber(p.out, "rss") / 0.01, 1e-9);
  const auto a = RunKorvelan(
      {"fit", "-", kFormula, "--start", "A=1,B=0.1", "--sigma", "--absolute-sigma", "--json"},
      table);
  ASSERT_EQ(a.code, 0) << a.err;
  // With absolute sigmas that scaling is left out, so dividing by it must give the same error.
  // Here the reduced chi-square is about 0.364328 / 6 = 0.0607 and its root 0.246, which takes the
  // error of A from 0.007192 to about 0.0292.
  EXPECT_NEAR(JsonNumber(a.out, "stderr", CoefficientAt(a.out, 'A')),
              JsonNumber(w.out, "stderr", wa) / std::sqrt(JsonNumber(w.out, "reduced_chi2")),
              1e-12);
}

// The bytes of a file read whole, as the record its size says it is.
template <size_t N>
std::span<const uint8_t, N> RecordBytes(const std::string& bytes) {
  // The span is a view of the string's own bytes: the string must outlive it and hold at least N
  // bytes, which is why the callers check the size first.
  return std::span<const uint8_t, N>(reinterpret_cast<const uint8_t*>(bytes.data()), N);
}

TEST(BatchFit, ResidualsAndSavedFiles) {
  batchtest::TempDir dir;
  const auto r = RunKorvelan({"fit", DataPath("reference.txt"), kFormula, "--start", "A=1,B=0.1",
                              "--residuals", dir.Path("res.txt"), "--save", dir.Path("FIT.GEN")});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string residuals = batchtest::ReadFile(dir.Path("res.txt"));
  EXPECT_EQ(residuals.rfind("# x y F(x) residu\n1 2.7 ", 0), 0u) << residuals;
  // The heading and one line for each of the 8 points.
  EXPECT_EQ(std::count(residuals.begin(), residuals.end(), '\n'), 9);

  const std::string gen = batchtest::ReadFile(dir.Path("FIT.GEN"));
  ASSERT_EQ(gen.size(), kApplicationRecordSize);
  ApplicationContents contents;
  ASSERT_TRUE(DecodeApplicationRecord(RecordBytes<kApplicationRecordSize>(gen), contents));
  EXPECT_EQ(contents.FormulaText, kFormula);
  EXPECT_EQ(contents.PointCount, 8);
  EXPECT_NEAR(contents.Coefficients[1], 2.000975, 1e-6);
  EXPECT_NEAR(contents.Coefficients[2], 0.299820, 1e-6);

  // The saved application is itself a start: fitted again it stays put.
  const auto again = RunKorvelan({"fit", dir.Path("FIT.GEN"), "--json"});
  ASSERT_EQ(again.code, 0) << again.err;
  EXPECT_NEAR(JsonNumber(again.out, "value", CoefficientAt(again.out, 'A')), 2.000975, 1e-6);

  // Only the name differs from the first save: .COE writes a coefficient record where .GEN writes
  // the whole application.
  ASSERT_EQ(RunKorvelan({"fit", DataPath("reference.txt"), kFormula, "--start", "A=1,B=0.1",
                         "--save", dir.Path("FIT.COE")})
                .code,
            0);
  const std::string coe = batchtest::ReadFile(dir.Path("FIT.COE"));
  ASSERT_EQ(coe.size(), kCoefficientRecordSize);
  DecodedCoefficients decoded;
  ASSERT_TRUE(DecodeCoefficientRecord(RecordBytes<kCoefficientRecordSize>(coe), decoded));
  // The record carries its own count, which tells how many of the values belong to the formula.
  EXPECT_EQ(decoded.n, 2);
  EXPECT_NEAR(decoded.values[1], 2.000975, 1e-6);
}

}  // namespace
}  // namespace korvelan

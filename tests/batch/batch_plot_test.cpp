// korvelan plot as a process: each picture opened and checked (PNG through
// libpng, SVG for its texts, the PDF header) and the bitmap byte for byte
// against the interactive export of the same application.

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>

#include "BatchTestSupport.h"
#include "batch/BatchFigure.h"
#include "batch/BatchPlotBands.h"
#include "formula/Compiler.h"
#include "frontend/headless/Headless.h"
#include "output/BitmapExport.h"
#include "output/figure_fixture.h"
#include "state/AppState.h"
#include "ui/NumberSyntax.h"

namespace korvelan {
namespace {

using batchtest::DataPath;
using batchtest::ReadFile;
using batchtest::RunKorvelan;

const std::vector<std::string> kFitted = {"--formula", "A*EXP(B*X)", "--start", "A=1,B=0.1",
                                          "--fit"};
// The graph viewer's picture, which the figure replaced as the default.
const std::vector<std::string> kScreenFitted = {"--style", "screen",    "--formula", "A*EXP(B*X)",
                                                "--start", "A=1,B=0.1", "--fit"};

std::vector<std::string> PlotArgs(const std::string& out, std::vector<std::string> more = {}) {
  std::vector<std::string> args = {"plot", DataPath("reference.txt"), "-o", out};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

TEST(BatchPlot, PngIsTheScreenPicture) {
  batchtest::TempDir dir;
  const auto r = RunKorvelan(PlotArgs(dir.Path("g.png"), kScreenFitted));
  ASSERT_EQ(r.code, 0) << r.err;
  FILE* f = std::fopen(dir.Path("g.png").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  ASSERT_EQ(setjmp(png_jmpbuf(png)), 0);
  png_init_io(png, f);
  png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  EXPECT_EQ(png_get_image_width(png, info), 640u);
  EXPECT_EQ(png_get_image_height(png, info), 480u);
  png_bytepp rows = png_get_rows(png, info);
  int lit = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) lit += rows[y][x] == 255;
  // The frame alone is 2 * (512 + 256) pixels; points, curve and texts add.
  EXPECT_GT(lit, 2000);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
}

TEST(BatchPlot, SvgKeepsTheTextsAndTheDistanceOnlyAfterAFit) {
  batchtest::TempDir dir;
  ASSERT_EQ(RunKorvelan(PlotArgs(dir.Path("fit.svg"), kScreenFitted)).code, 0);
  const std::string fitted = ReadFile(dir.Path("fit.svg"));
  EXPECT_EQ(fitted.rfind("<?xml", 0), 0u);
  for (const char* text : {">F(x)=A*EXP(B*X)</text>", ">A=     2.000975</text>",
                           ">DISTANCE=     0.001848</text>", ">AXE X</text>"})
    EXPECT_NE(fitted.find(text), std::string::npos) << text;
  EXPECT_GT(std::count(fitted.begin(), fitted.end(), '\n'), 100);
  // The banner is drawn pixel by pixel: each pixel must stay a pixel.
  size_t pixels = 0;
  for (size_t at = 0; (at = fitted.find("width=\"1\" height=\"1\"", at)) != std::string::npos; ++at)
    ++pixels;
  EXPECT_GT(pixels, 300u);
  EXPECT_NE(fitted.find("</svg>"), std::string::npos);

  ASSERT_EQ(RunKorvelan(PlotArgs(dir.Path("nofit.svg"), {"--style", "screen", "--formula",
                                                         "A*EXP(B*X)", "--start", "A=2,B=0.3"}))
                .code,
            0);
  const std::string unfitted = ReadFile(dir.Path("nofit.svg"));
  EXPECT_NE(unfitted.find(">F(x)=A*EXP(B*X)</text>"), std::string::npos);
  EXPECT_EQ(unfitted.find("DISTANCE="), std::string::npos);
}

TEST(BatchPlot, PdfIsAPdf) {
  batchtest::TempDir dir;
  ASSERT_EQ(RunKorvelan(PlotArgs(dir.Path("g.pdf"), kScreenFitted)).code, 0);
  const std::string pdf = ReadFile(dir.Path("g.pdf"));
  EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
  EXPECT_NE(pdf.find("%%EOF"), std::string::npos);
}

// The interactive bitmap export (main menu, confirmed) of the same points,
// formula and coefficients.
std::string InteractiveBitmap(char layout, double a, double b) {
  HeadlessPc pc;
  ResetAppState();
  AppState& app = App();
  // Ordinates for X = 1 to 8. This array counts from 0 and the state from 1, hence ys[i - 1].
  const double ys[] = {2.70, 3.62, 4.93, 6.62, 8.99, 12.07, 16.35, 22.01};
  app.PointCount = 8;
  for (int i = 1; i <= 8; ++i) {
    app.PointX[static_cast<size_t>(i)] = i;
    app.PointY[static_cast<size_t>(i)] = ys[i - 1];
  }
  app.PointsMissing = 0;
  app.FormulaText = "A*EXP(B*X)";
  int16_t error = 0;
  CompileFunction(app.FormulaText, app.CoefficientCount, error);
  app.Coefficients[1] = a;
  app.Coefficients[2] = b;
  app.FunctionMissing = app.CoefficientsMissing = 0;
  // The answer to the confirmation is typed ahead, because the command runs to its end inside
  // RunScript.
  pc.fe().Type("O");
  EXPECT_TRUE(RunScript([&] { BitmapCommand(layout); }));
  // The file is read while the headless PC still exists, since its path comes from that object.
  return ReadFile(pc.HostFile(kBitmapFileName));
}

TEST(BatchPlot, BitmapIsTheInteractiveExportByteForByte) {
  batchtest::TempDir dir;
  for (char layout : {'H', 'V'}) {
    SCOPED_TRACE(layout);
    const std::string out = dir.Path(std::string("g") + layout + ".bmp");
    // The coefficients are given and not fitted, so both sides draw from exactly 2 and 0.3 and no
    // rounding of a fit can change a pixel.
    const auto r = RunKorvelan(PlotArgs(out, {"--formula", "A*EXP(B*X)", "--start", "A=2,B=0.3",
                                              "--layout", layout == 'H' ? "h" : "v"}));
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string expected = InteractiveBitmap(layout, 2, 0.3);
    // ReadFile returns an empty string for a file it cannot open, so without this two absent
    // pictures would compare as equal.
    ASSERT_GT(expected.size(), 62u);
    EXPECT_EQ(expected.substr(0, 2), "BM");
    // A plain true or false keeps the binary content of both files out of the failure message.
    EXPECT_TRUE(ReadFile(out) == expected);
  }
}

// The figure (the default style) from here on.

using figure_test::SvgTexts;

bool HasText(const std::vector<std::string>& texts, const std::string& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// The text of a group of the figure's SVG (from its <g id=...> to its end).
std::string SvgGroup(const std::string& svg, const std::string& id) {
  const size_t start = svg.find("<g id=\"" + id + "\"");
  if (start == std::string::npos) return "";
  return svg.substr(start, svg.find("</g>", start) - start);
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) ++n;
  return n;
}

TEST(BatchPlotFigure, IsTheDefaultAPageOfItsOwnSize) {
  batchtest::TempDir dir;
  struct Case {
    std::vector<std::string> more;
    const char* file;
    int width, height;
  };
  const std::vector<Case> cases = {
      {{}, "default.png", 1000, 750},
      {{"--size", "600x400"}, "small.png", 600, 400},
      {{"--size", "4x3in", "--dpi", "150"}, "inches.png", 600, 450},
  };
  for (const Case& c : cases) {
    const auto r = RunKorvelan(PlotArgs(dir.Path(c.file), c.more));
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string png = ReadFile(dir.Path(c.file));
    const figure_test::Picture picture =
        figure_test::DecodePng(std::vector<uint8_t>(png.begin(), png.end()));
    EXPECT_EQ(picture.width, c.width) << c.file;
    EXPECT_EQ(picture.height, c.height) << c.file;
    EXPECT_TRUE(figure_test::Near(picture.At(3, 3), figure_test::kWhite, 0)) << c.file;
  }
  ASSERT_EQ(RunKorvelan(PlotArgs(dir.Path("page.svg"))).code, 0);
  EXPECT_NE(ReadFile(dir.Path("page.svg")).find("width=\"453.54pt\" height=\"340.16pt\""),
            std::string::npos);
  ASSERT_EQ(RunKorvelan(PlotArgs(dir.Path("wide.svg"), {"--size", "24x10cm"})).code, 0);
  EXPECT_NE(ReadFile(dir.Path("wide.svg")).find("width=\"680.31pt\" height=\"283.46pt\""),
            std::string::npos);
}

TEST(BatchPlotFigure, TheFormulaAfterTheDataAndTheFitInTheLegend) {
  batchtest::TempDir dir;
  const std::string data = DataPath("reference.txt");
  const auto fit = RunKorvelan({"fit", data, "A*EXP(B*X)", "--start", "A=1,B=0.1", "--json"});
  ASSERT_EQ(fit.code, 0) << fit.err;
  auto value_with_error = [&](char letter) {
    const size_t at = batchtest::CoefficientAt(fit.out, letter);
    return batch::ValueWithError(batchtest::JsonNumber(fit.out, "value", at),
                                 batchtest::JsonNumber(fit.out, "stderr", at));
  };
  const auto r = RunKorvelan({"plot", data, "A*EXP(B*X)", "--start", "A=1,B=0.1", "--fit", "-o",
                              dir.Path("g.svg"), "--title", "Croissance", "--xlabel", "t (s)"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<std::string> texts = SvgTexts(ReadFile(dir.Path("g.svg")));
  for (const std::string& wanted :
       {std::string("F(x) = A*EXP(B*X)"), "A = " + value_with_error('A'),
        "B = " + value_with_error('B'), std::string("Croissance"), std::string("t (s)")})
    EXPECT_TRUE(HasText(texts, wanted)) << wanted;
  // --formula still works, and gives the same figure.
  ASSERT_EQ(RunKorvelan({"plot", data, "--formula", "A*EXP(B*X)", "--start", "A=1,B=0.1", "--fit",
                         "-o", dir.Path("h.svg"), "--title", "Croissance", "--xlabel", "t (s)"})
                .code,
            0);
  EXPECT_EQ(ReadFile(dir.Path("h.svg")), ReadFile(dir.Path("g.svg")));
  // Without a fit, the coefficients as given.
  ASSERT_EQ(
      RunKorvelan({"plot", data, "A*EXP(B*X)", "--start", "A=2,B=0.3", "-o", dir.Path("n.svg")})
          .code,
      0);
  const std::vector<std::string> unfitted = SvgTexts(ReadFile(dir.Path("n.svg")));
  EXPECT_TRUE(HasText(unfitted, "A = 2"));
  EXPECT_TRUE(HasText(unfitted, "B = 0.3"));
}

TEST(BatchPlotFigure, TextsOfThePdf) {
  batchtest::TempDir dir;
  const auto r = RunKorvelan(
      PlotArgs(dir.Path("g.pdf"), {"--formula", "A*EXP(B*X)", "--start", "A=1,B=0.1", "--fit",
                                   "--title", "Croissance", "--ylabel", "masse (g)"}));
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string out =
      figure_test::CommandOutput("pdftotext " + batchtest::Quote(dir.Path("g.pdf")) + " -");
  for (const char* wanted : {"Croissance", "masse (g)", "F(x) = A*EXP(B*X)", "A = "})
    EXPECT_NE(out.find(wanted), std::string::npos) << wanted << "\n" << out;
}

TEST(BatchPlotFigure, AxisTitlesAreTheHeaderNamesByDefault) {
  batchtest::TempDir dir;
  const std::string table = "temps;tension;bruit\n1;2,5;9\n2;3,5;9\n3;4,5;9\n";
  struct Case {
    std::vector<std::string> more;
    const char *x, *y;
  };
  const std::vector<Case> cases = {
      {{}, "temps", "tension"},
      {{"--columns", "1,3"}, "temps", "bruit"},
      {{"--xlabel", "t (s)"}, "t (s)", "tension"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"plot", "-", "-o", dir.Path("h.svg")};
    args.insert(args.end(), c.more.begin(), c.more.end());
    ASSERT_EQ(RunKorvelan(args, table).code, 0);
    const std::vector<std::string> texts = SvgTexts(ReadFile(dir.Path("h.svg")));
    EXPECT_TRUE(HasText(texts, c.x)) << c.x;
    EXPECT_TRUE(HasText(texts, c.y)) << c.y;
  }
  // A header in Latin-1, as many French data files are written.
  ASSERT_EQ(
      RunKorvelan({"plot", "-", "-o", dir.Path("l.pdf")}, "temp\xe9rature y\n1 2\n2 3\n").code, 0);
  EXPECT_NE(figure_test::CommandOutput("pdftotext " + batchtest::Quote(dir.Path("l.pdf")) + " -")
                .find("température"),
            std::string::npos);
  // Without a header: x and y.
  ASSERT_EQ(RunKorvelan({"plot", "-", "-o", dir.Path("n.svg")}, "1 2\n2 3\n").code, 0);
  const std::vector<std::string> texts = SvgTexts(ReadFile(dir.Path("n.svg")));
  EXPECT_TRUE(HasText(texts, "x"));
  EXPECT_TRUE(HasText(texts, "y"));
}

TEST(BatchPlotFigure, SigmaDrawsErrorBars) {
  batchtest::TempDir dir;
  const std::string table = "x y s\n1 2 0.5\n2 4 0.5\n3 5 1\n4 8 0.5\n";
  ASSERT_EQ(RunKorvelan({"plot", "-", "-o", dir.Path("bars.svg"), "--sigma"}, table).code, 0);
  const std::string bars = SvgGroup(ReadFile(dir.Path("bars.svg")), "error-bars");
  // A bar and its two caps per point.
  EXPECT_EQ(Count(bars, "<polyline"), 12u);
  ASSERT_EQ(RunKorvelan({"plot", "-", "-o", dir.Path("plain.svg")}, table).code, 0);
  EXPECT_EQ(Count(SvgGroup(ReadFile(dir.Path("plain.svg")), "error-bars"), "<polyline"), 0u);
}

TEST(BatchPlotFigure, SeveralDataFilesInTheirOwnColours) {
  batchtest::TempDir dir;
  {
    std::ofstream(dir.Path("a.txt")) << "1 1\n2 2\n3 3\n";
    std::ofstream(dir.Path("b.txt")) << "1 3\n2 2.5\n3 2\n";
  }
  const auto r = RunKorvelan({"plot", dir.Path("a.txt"), dir.Path("b.txt"), "A*X+B", "--start",
                              "A=1,B=0", "--fit", "-o", dir.Path("two.svg")});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string svg = ReadFile(dir.Path("two.svg"));
  const std::string markers = SvgGroup(svg, "markers");
  const std::string first = "#" + std::string("1f77b4"), second = "#ff7f0e";
  EXPECT_EQ(Count(markers, first), 3u);
  EXPECT_EQ(Count(markers, second), 3u);
  EXPECT_EQ(Count(SvgGroup(svg, "curves"), "<polyline"), 2u);
  const std::vector<std::string> texts = SvgTexts(svg);
  EXPECT_TRUE(HasText(texts, "a.txt"));
  EXPECT_TRUE(HasText(texts, "b.txt"));
  // Each set its own slope, 1 and -0.5, fitted exactly: the error apart.
  EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                          [](const std::string& t) { return t.rfind("A = 1 ± ", 0) == 0; }),
            1);
  EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                          [](const std::string& t) { return t.rfind("A = -0.5 ± ", 0) == 0; }),
            1);
}

TEST(BatchPlotFigure, SigmaOfXDrawsHorizontalBars) {
  batchtest::TempDir dir;
  const std::string table = "1 2 0.5 0.2\n2 4 0.5 0.2\n3 5 1 0.3\n";
  ASSERT_EQ(RunKorvelan({"plot", "-", "-o", dir.Path("xy.svg"), "--sigma", "--xsigma"}, table).code,
            0);
  // Two bars and their four caps per point.
  EXPECT_EQ(Count(SvgGroup(ReadFile(dir.Path("xy.svg")), "error-bars"), "<polyline"), 18u);
}

TEST(BatchPlotFigure, NamedCoefficientsSharedBetweenSets) {
  batchtest::TempDir dir;
  {
    std::ofstream(dir.Path("a.txt")) << "0 5.1\n1 3.0\n2 1.9\n3 1.1\n4 0.7\n";
    std::ofstream(dir.Path("b.txt")) << "0 2.0\n1 1.3\n2 0.7\n3 0.45\n4 0.3\n";
  }
  const auto r =
      RunKorvelan({"plot", dir.Path("a.txt"), dir.Path("b.txt"), "amp*EXP(-rate*X)", "--start",
                   "amp=1,rate=0.5", "--shared", "rate", "--fit", "-o", dir.Path("shared.svg")});
  ASSERT_EQ(r.code, 0) << r.err;
  std::vector<std::string> rates, amps;
  for (const std::string& t : SvgTexts(ReadFile(dir.Path("shared.svg")))) {
    if (t.rfind("rate = ", 0) == 0) rates.push_back(t);
    if (t.rfind("amp = ", 0) == 0) amps.push_back(t);
  }
  ASSERT_EQ(rates.size(), 2u);
  EXPECT_EQ(rates[0], rates[1]);  // one rate for both sets
  ASSERT_EQ(amps.size(), 2u);
  EXPECT_NE(amps[0], amps[1]);
  EXPECT_NE(rates[0].find(" ± "), std::string::npos) << rates[0];
}

TEST(BatchPlotFigure, LogAxesAndTheirRefusal) {
  batchtest::TempDir dir;
  const std::string decades = "1 1\n10 100\n100 10000\n1000 1000000\n";
  ASSERT_EQ(RunKorvelan({"plot", "-", "-o", dir.Path("log.svg"), "--logx", "--logy"}, decades).code,
            0);
  const std::vector<std::string> texts = SvgTexts(ReadFile(dir.Path("log.svg")));
  for (const char* wanted : {"1", "10", "100", "1000", "10⁶"})
    EXPECT_TRUE(HasText(texts, wanted)) << wanted;
  const auto refused =
      RunKorvelan({"plot", "-", "-o", dir.Path("bad.svg"), "--logy"}, "1 1\n2 0\n3 2\n");
  EXPECT_EQ(refused.code, batch::kExitBadOption);
  EXPECT_NE(refused.err.find("--logy"), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find("y = 0, point 2"), std::string::npos) << refused.err;
  std::ifstream none(dir.Path("bad.svg"));
  EXPECT_FALSE(none.good());
}

TEST(BatchPlotFigure, TheResidualPanel) {
  batchtest::TempDir dir;
  const auto r =
      RunKorvelan(PlotArgs(dir.Path("res.svg"), {"--formula", "A*EXP(B*X)", "--start", "A=1,B=0.1",
                                                 "--fit", "--residuals-panel"}));
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string svg = ReadFile(dir.Path("res.svg"));
  EXPECT_EQ(Count(SvgGroup(svg, "residuals"), "<circle"), 8u);
  EXPECT_TRUE(HasText(SvgTexts(svg), "résidus"));
}

TEST(BatchPlotFigure, AHundredThousandPointsAreDrawn) {
  batchtest::TempDir dir;
  std::string table;
  for (int i = 0; i < 100000; ++i)
    table += std::to_string(i) + " " + std::to_string(i % 977) + "\n";
  const auto figure = RunKorvelan({"plot", "-", "-o", dir.Path("many.png")}, table);
  EXPECT_EQ(figure.code, 0) << figure.err;
  // The screen keeps the program's table of 100 points.
  const auto screen =
      RunKorvelan({"plot", "-", "-o", dir.Path("many-screen.png"), "--style", "screen"}, table);
  EXPECT_EQ(screen.code, batch::kExitMethodRefused);
  EXPECT_NE(screen.err.find("100 points"), std::string::npos) << screen.err;
}

TEST(BatchPlotFigure, OptionsThatDoNotFitTogetherAreRefused) {
  batchtest::TempDir dir;
  const std::string ref = DataPath("reference.txt");
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* says;
  };
  const std::vector<Case> cases = {
      {"layout with a png", {"-o", dir.Path("g.png"), "--layout", "v"}, "--layout"},
      {"band without fit", {"-o", dir.Path("g.png"), "--band", "0.95"}, "--fit"},
      {"band level", {"-o", dir.Path("g.png"), "--band", "95", "--fit"}, "entre 0 et 1"},
      {"prediction without band", {"-o", dir.Path("g.png"), "--prediction-band"}, "--band"},
      {"pixels for a pdf", {"-o", dir.Path("g.pdf"), "--size", "1000x750"}, "cm ou en in"},
      {"bad size", {"-o", dir.Path("g.png"), "--size", "1000"}, "LARGEURxHAUTEUR"},
      {"dpi for an svg", {"-o", dir.Path("g.svg"), "--dpi", "300"}, "--dpi"},
      {"reversed range", {"-o", dir.Path("g.svg"), "--xrange", "5:1"}, "BAS < HAUT"},
      {"unknown legend", {"-o", dir.Path("g.svg"), "--legend", "left"}, "inside"},
      {"unknown style", {"-o", dir.Path("g.svg"), "--style", "paper"}, "figure ou screen"},
      {"figure option on the screen",
       {"-o", dir.Path("g.png"), "--style", "screen", "--title", "T"},
       "--style screen"},
      {"figure style as bmp", {"-o", dir.Path("g.bmp"), "--style", "figure"}, ".bmp"},
      {"residuals without formula", {"-o", dir.Path("g.svg"), "--residuals-panel"}, "formule"},
      {"screen of two files", {ref, "-o", dir.Path("g.png"), "--style", "screen"}, "un seul"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = {"plot", ref};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto r = RunKorvelan(args);
    EXPECT_EQ(r.code, batch::kExitBadOption) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

// The polygons of a group of the figure's SVG, as page points.
std::vector<std::vector<std::pair<double, double>>> SvgPolygons(const std::string& group) {
  std::vector<std::vector<std::pair<double, double>>> polygons;
  const std::regex polygon("<polygon points=\"([^\"]*)\"");
  for (auto it = std::sregex_iterator(group.begin(), group.end(), polygon);
       it != std::sregex_iterator(); ++it) {
    std::vector<std::pair<double, double>> points;
    std::istringstream in((*it)[1].str());
    for (std::string pair; in >> pair;) {
      const size_t comma = pair.find(',');
      points.emplace_back(std::stod(pair.substr(0, comma)), std::stod(pair.substr(comma + 1)));
    }
    polygons.push_back(points);
  }
  return polygons;
}

TEST(BatchPlotFigure, BandsOfTheFitThePredictionWider) {
  batchtest::TempDir dir;
  const auto r =
      RunKorvelan(PlotArgs(dir.Path("b.svg"), {"--formula", "A*EXP(B*X)", "--start", "A=1,B=0.1",
                                               "--fit", "--band", "0.95", "--prediction-band"}));
  ASSERT_EQ(r.code, 0) << r.err;
  const auto polygons = SvgPolygons(SvgGroup(ReadFile(dir.Path("b.svg")), "bands"));
  ASSERT_EQ(polygons.size(), 2u);  // the prediction band under the confidence band
  const auto& prediction = polygons[0];
  const auto& confidence = polygons[1];
  // Each edge at every abscissa of the band, the upper one forwards.
  ASSERT_EQ(confidence.size(), 2 * batch::kPlotBandPoints);
  ASSERT_EQ(prediction.size(), confidence.size());
  const size_t n = batch::kPlotBandPoints;
  for (size_t i = 0; i < n; i += 37) {
    const double confidence_span = confidence[2 * n - 1 - i].second - confidence[i].second;
    const double prediction_span = prediction[2 * n - 1 - i].second - prediction[i].second;
    EXPECT_GT(confidence_span, 0) << i;
    EXPECT_GT(prediction_span, confidence_span) << i;
  }
  // From the first point's x to the last's.
  const double first_x = confidence.front().first, last_x = confidence[n - 1].first;
  EXPECT_LT(first_x, last_x);
  const auto plain =
      RunKorvelan(PlotArgs(dir.Path("c.svg"), {"--formula", "A*EXP(B*X)", "--start", "A=1,B=0.1",
                                               "--fit", "--band", "0.68"}));
  ASSERT_EQ(plain.code, 0) << plain.err;
  const auto narrower = SvgPolygons(SvgGroup(ReadFile(dir.Path("c.svg")), "bands"));
  ASSERT_EQ(narrower.size(), 1u);
  const double wide = confidence[2 * n - 1 - n / 2].second - confidence[n / 2].second;
  const double narrow = narrower[0][2 * n - 1 - n / 2].second - narrower[0][n / 2].second;
  EXPECT_LT(narrow, wide);  // a level of 0.68 is narrower than one of 0.95
}

TEST(BatchPlotFigure, BandsThatCannotBeHadAreRefused) {
  batchtest::TempDir dir;
  const std::string table = "1 2 0.5 0.1\n2 4 0.5 0.1\n3 5 1 0.1\n4 8 0.5 0.1\n";
  struct Case {
    std::vector<std::string> more;
    const char* says;
  };
  const std::vector<Case> cases = {
      {{"--sigma", "--band", "0.95", "--prediction-band"}, "nouvelle mesure"},
      {{"--sigma", "--xsigma", "--band", "0.95"}, "erreurs en x"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"plot", "-",     "A*X", "--start",
                                     "A=1",  "--fit", "-o",  dir.Path("r.svg")};
    args.insert(args.end(), c.more.begin(), c.more.end());
    const auto r = RunKorvelan(args, table);
    EXPECT_EQ(r.code, batch::kExitBadOption) << c.says;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
  // Weighted points: the confidence band alone.
  const auto weighted = RunKorvelan({"plot", "-", "A*X", "--start", "A=1", "--fit", "--sigma",
                                     "--band", "0.95", "-o", dir.Path("w.svg")},
                                    table);
  ASSERT_EQ(weighted.code, 0) << weighted.err;
  EXPECT_EQ(SvgPolygons(SvgGroup(ReadFile(dir.Path("w.svg")), "bands")).size(), 1u);
}

TEST(BatchPlotFigure, ValuesWithTheirErrorsAsPapersPrintThem) {
  struct Case {
    double value, error;
    const char* text;
  };
  const Case cases[] = {
      {2.000975427, 0.0071920, "2.0010 ± 0.0072"},
      {12345.6, 67, "12346 ± 67"},
      {-0.5, 0.25, "-0.50 ± 0.25"},
      {3.2e-7, 1.1e-8, "(3.20 ± 0.11)×10⁻⁷"},
      {6.02e23, 3e21, "(6.020 ± 0.030)×10²³"},
      {1.0, 4.8e-15, "1 ± 4.8×10⁻¹⁵"},
      {1.5, 0, "1.5"},
      {2.0 / 3.0, NAN, "0.666667"},
  };
  for (const Case& c : cases) EXPECT_EQ(batch::ValueWithError(c.value, c.error), c.text);
}

}  // namespace
}  // namespace korvelan

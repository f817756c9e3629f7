// The texts of a figure where readers find them: <text> elements of the
// SVG, text of the PDF (read back by pdftotext), and the refusals.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "output/figure_fixture.h"
#include "support/TempTree.h"

namespace korvelan {
namespace {

using namespace figure_test;

bool Has(const std::vector<std::string>& texts, const std::string& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// A labelled figure with a fit's legend, as `plot --fit` describes it.
Figure LabelledFigure() {
  Figure figure;
  figure.title = "Décroissance & <bruit>";
  figure.x_label = "temps (s)";
  figure.y_label = "tension (V)";
  figure.size = {16, 12, FigureUnit::kCentimetres};
  figure.series.emplace_back();
  FigureSeries& s = figure.series[0];
  s.x = {0, 1, 2, 3, 4};
  s.y = {10, 6, 3.5, 2.2, 1.3};
  s.curve = [](double x) -> std::optional<double> { return 10 * std::exp(-0.5 * x); };
  s.legend = {"y = A*exp(-B*x)", "A = 10.02 ± 0.11", "B = 0.501 ± 0.004"};
  return figure;
}

TEST(FigureSvg, EveryLabelIsATextElement) {
  const std::vector<std::string> texts = SvgTexts(RenderSvg(LabelledFigure()));
  for (const char* wanted :
       {"Décroissance &amp; &lt;bruit&gt;", "temps (s)", "tension (V)", "y = A*exp(-B*x)",
        "A = 10.02 ± 0.11", "B = 0.501 ± 0.004", "0", "2", "4", "10"})
    EXPECT_TRUE(Has(texts, wanted)) << wanted;
}

// Labels come from the command line and from data files' header lines,
// in any encoding: every format is still drawn, with the text readable.
TEST(FigureText, LabelsInLatin1OrWithControlCharactersAreDrawn) {
  struct Case {
    std::string given, shown;
  };
  const Case cases[] = {
      {"temp\xe9rature", "température"},  // Latin-1
      {"temps\x01(s)", "temps (s)"},      // a control character
      {"\xc3\xa9t\xc3\xa9", "été"},       // UTF-8 stays as it is
      {"a\xc0\xaf"
       "b",
       "aÀ¯b"},            // an overlong form is no UTF-8
      {"\xe2\x82", "â "},  // a cut sequence (0x82: a C1 control)
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CleanText(c.given), c.shown) << c.given;
    Figure figure = LabelledFigure();
    figure.x_label = c.given;
    figure.series[0].legend.push_back(c.given);
    for (FigureFormat format : {FigureFormat::kPng, FigureFormat::kPdf, FigureFormat::kSvg})
      EXPECT_EQ(RenderFigure(figure, format).status, FigureStatus::kOk) << c.given;
    const std::vector<std::string> texts = SvgTexts(RenderSvg(figure));
    EXPECT_EQ(std::count(texts.begin(), texts.end(), c.shown), 2) << c.given;
  }
}

TEST(FigureSvg, IsSizedInPointsAndTurnsTheYTitle) {
  const std::string svg = RenderSvg(LabelledFigure());
  // 16 x 12 cm.
  EXPECT_NE(svg.find("width=\"453.54pt\" height=\"340.16pt\""), std::string::npos);
  EXPECT_NE(svg.find("rotate(-90"), std::string::npos);
  const size_t y_title = svg.find(">tension (V)<");
  ASSERT_NE(y_title, std::string::npos);
  EXPECT_NE(svg.rfind("<text", y_title), std::string::npos);
  EXPECT_LT(svg.find("rotate(-90", svg.rfind("<text", y_title)), y_title);
}

TEST(FigureSvg, ALogAxisIsLabelledInDecades) {
  Figure figure = LabelledFigure();
  figure.log_y = true;
  figure.series[0].y = {1e-6, 1e-4, 1e-2, 1, 100};
  const std::vector<std::string> texts = SvgTexts(RenderSvg(figure));
  for (const char* wanted : {"10⁻⁶", "10⁻⁵", "0.001", "1", "100"})
    EXPECT_TRUE(Has(texts, wanted)) << wanted;
}

TEST(FigureSvg, TheCurveIsNotSnappedToPixels) {
  // Coordinates keep their fractions: a smooth line at any enlargement.
  const std::string svg = RenderSvg(LabelledFigure());
  const size_t curves = svg.find("<g id=\"curves\"");
  ASSERT_NE(curves, std::string::npos);
  const size_t points = svg.find("points=\"", curves);
  const std::string first = svg.substr(points + 8, svg.find(' ', points + 8) - points - 8);
  EXPECT_NE(first.find('.'), std::string::npos) << first;
}

TEST(FigurePdf, TextsReadBackWithPdftotext) {
  const test_support::TempTree tree;
  const FigureResult result = RenderFigure(LabelledFigure(), FigureFormat::kPdf);
  ASSERT_EQ(result.status, FigureStatus::kOk);
  ASSERT_EQ(std::string(result.bytes.begin(), result.bytes.begin() + 5), "%PDF-");
  const std::string path = tree.Path("figure.pdf");
  tree.File("figure.pdf", std::string(result.bytes.begin(), result.bytes.end()));
  const std::string text = CommandOutput("pdftotext '" + path + "' -");
  for (const char* wanted : {"Décroissance & <bruit>", "temps (s)", "tension (V)",
                             "y = A*exp(-B*x)", "A = 10.02 ± 0.11", "B = 0.501 ± 0.004"})
    EXPECT_NE(text.find(wanted), std::string::npos) << wanted << "\n" << text;
  EXPECT_NE(CommandOutput("pdfinfo '" + path + "'").find("453.543 x 340.157 pts"),
            std::string::npos);
}

TEST(FigureErrors, RefusalsNameWhatIsWrong) {
  struct Case {
    const char* what;
    void (*change)(Figure&);
    FigureFormat format;
    FigureStatus status;
    const char* in_message;
  };
  const Case cases[] = {
      {"log x, x <= 0", [](Figure& f) { f.log_x = true; }, FigureFormat::kSvg,
       FigureStatus::kLogXNotPositive, "x = 0"},
      {"log y, y <= 0", [](Figure& f) { f.log_y = true, f.series[0].y[2] = -3.5; },
       FigureFormat::kSvg, FigureStatus::kLogYNotPositive, "y = -3.5, point 3"},
      {"log y, second series",
       [](Figure& f) { f.log_y = true, f.series.push_back(f.series[0]), f.series[1].y[4] = 0; },
       FigureFormat::kSvg, FigureStatus::kLogYNotPositive, "point 5 de la série 2"},
      {"reversed range",
       [](Figure& f) {
         f.x_range = FigureRange{5, 1};
       },
       FigureFormat::kSvg, FigureStatus::kBadRange, "5:1"},
      {"log range through 0",
       [](Figure& f) {
         f.log_y = true, f.series[0].y = {1, 2, 3, 4, 5}, f.y_range = FigureRange{0, 10};
       },
       FigureFormat::kSvg, FigureStatus::kBadRange, "positif"},
      {"pixels for a PDF",
       [](Figure& f) {
         f.size = {1000, 750, FigureUnit::kPixels};
       },
       FigureFormat::kPdf, FigureStatus::kBadSize, "cm ou en in"},
      {"huge PNG",
       [](Figure& f) {
         f.size = {200, 150, FigureUnit::kInches};
       },
       FigureFormat::kPng, FigureStatus::kBadSize, "pixels"},
      {"dpi 0", [](Figure& f) { f.dpi = 0; }, FigureFormat::kPng, FigureStatus::kBadSize,
       "résolution"},
      {"tiny page",
       [](Figure& f) {
         f.size = {2.2, 2.2, FigureUnit::kCentimetres};
       },
       FigureFormat::kSvg, FigureStatus::kBadSize, "trop petite"},
      {"sigma short",
       [](Figure& f) {
         f.series[0].sigma_y = {1, 2};
       },
       FigureFormat::kSvg, FigureStatus::kInconsistent, "série 1"},
      {"span beyond the doubles",
       [](Figure& f) { f.series[0].y[0] = -1e308, f.series[0].y[1] = 1e308; }, FigureFormat::kSvg,
       FigureStatus::kBadRange, "étendue des y"},
      {"no point", [](Figure& f) { f.series[0].x.clear(), f.series[0].y.clear(); },
       FigureFormat::kSvg, FigureStatus::kNoData, "aucun point"},
  };
  for (const Case& c : cases) {
    Figure figure = LabelledFigure();
    c.change(figure);
    const FigureResult result = RenderFigure(figure, c.format);
    EXPECT_EQ(result.status, c.status) << c.what;
    EXPECT_NE(result.message.find(c.in_message), std::string::npos)
        << c.what << ": " << result.message;
    EXPECT_TRUE(result.bytes.empty()) << c.what;
  }
}

TEST(FigureErrors, ACurveAloneNeedsOnlyTheXRange) {
  Figure figure = LabelledFigure();
  figure.series[0].x.clear();
  figure.series[0].y.clear();
  figure.x_range = FigureRange{0, 4};
  const FigureResult result = RenderFigure(figure, FigureFormat::kSvg);
  ASSERT_EQ(result.status, FigureStatus::kOk) << result.message;
  // The y axis covers the curve: 10 e^0 down to 10 e^-2.
  const std::vector<std::string> texts = SvgTexts(RenderSvg(figure));
  EXPECT_TRUE(Has(texts, "10"));
  EXPECT_TRUE(Has(texts, "2"));
}

}  // namespace
}  // namespace korvelan

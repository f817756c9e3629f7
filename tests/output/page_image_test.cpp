// The printed page cell by cell: the frame, the crosses, the curve with its
// gaps and its clamping, the point markers, the texts and their font.

#include "output/PageImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "output/PageBanner.h"
#include "output/PageFont.h"
#include "plot/PlotInput.h"
#include "state/AppState.h"

namespace korvelan {
namespace {

// No curve (the function is missing) unless a test gives one.
double NoValue(double, int16_t& error) {
  error = 1;
  return 0;
}

class PageImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // x from 0 to 8 and y from 0 to 4, one unit per graduation: x = 1 is
    // 70 dot rows (10 bands) on, y = 1 is 172.75 columns on.
    scale = GraduateLimits(0, 8, 0, 4);
    ASSERT_EQ(scale.XMin, 0);
    ASSERT_EQ(scale.XStep, 1);
    ASSERT_EQ(scale.YMin, 0);
    ASSERT_EQ(scale.YStep, 1);
  }
  // The page with every band prepared as it is asked for.
  uint8_t Cell(PageImage& page, int band, int column) {
    if (page.Band().band != band) page.PrepareBand(band);
    return page.PageByte(band, column);
  }
  PageImage Page(PlotFunction f = NoValue) {
    PageImage page(scale, PlotInputOf(app), std::move(f));
    page.PreparePageTexts();
    return page;
  }
  // True when `text` runs down the page from `first_band` in the 6 columns
  // from `column`, one character per band.
  ::testing::AssertionResult TextAt(PageImage& page, int first_band, int column,
                                    std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
      const int band = first_band + static_cast<int>(i);
      for (int j = 1; j <= kPageGlyphWidth; ++j) {
        const uint8_t want = PageFontByte(static_cast<uint8_t>(text[i]), j);
        const uint8_t got = Cell(page, band, column + j - 1);
        if (got != want)
          return ::testing::AssertionFailure()
                 << "band " << band << " column " << column + j - 1 << ": " << static_cast<int>(got)
                 << " instead of " << static_cast<int>(want) << " ('" << text[i] << "')";
      }
    }
    return ::testing::AssertionSuccess();
  }
  std::string Text(const uint8_t* codes, size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s.push_back(codes[i] == 0 ? '~' : static_cast<char>(codes[i]));
    return s;
  }
  PlotScale scale;
  AppState app;
};

TEST(PageFontTest, CharactersMapToTheirGlyphs) {
  struct Case {
    uint8_t code;
    int glyph;
  };
  const Case cases[] = {
      {'A', 1},  {'a', 1},  {'Z', 26}, {'z', 26}, {'+', 27}, {'-', 28}, {'*', 29},
      {'/', 30}, {'(', 31}, {')', 32}, {'=', 33}, {'1', 34}, {'9', 42}, {'0', 43},
      {',', 44}, {'.', 44}, {' ', 0},  {0, 0},    {'^', 0},  {';', 0},  {0x82, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(PageGlyphOf(c.code), c.glyph) << c.code;
}

TEST(PageFontTest, GlyphBytesAreTheDotColumns) {
  struct Case {
    uint8_t code;
    std::array<uint8_t, 6> bytes;
  };
  const Case cases[] = {
      {'A', {0x22, 0x3E, 0x22, 0x14, 0x08, 0x00}}, {'Q', {0x1A, 0x24, 0x24, 0x24, 0x18, 0x00}},
      {'W', {0x22, 0x36, 0x2A, 0x22, 0x22, 0x00}}, {'4', {0x04, 0x3E, 0x24, 0x14, 0x0C, 0x00}},
      {'0', {0x1C, 0x22, 0x22, 0x22, 0x1C, 0x00}}, {'.', {0x10, 0x08, 0x00, 0x00, 0x00, 0x00}},
      {'*', {0x14, 0x08, 0x3E, 0x08, 0x14, 0x00}}, {'#', {0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases)
    for (int j = 1; j <= 6; ++j)
      EXPECT_EQ(PageFontByte(c.code, j), c.bytes[static_cast<size_t>(j - 1)])
          << c.code << " byte " << j;
  // Every glyph leaves bit 6 and bit 0 empty, so characters never touch.
  for (const auto& glyph : kPageFont)
    for (uint8_t b : glyph) EXPECT_EQ(b & 0xC1, 0);
}

TEST_F(PageImageTest, FrameTicksAndCrossesOnAnEmptyGraph) {
  PageImage page = Page();
  struct Case {
    int band, column;
    uint8_t byte;
  };
  const Case cases[] = {
      // The line under the frame, with the y graduations three dots long.
      {13, 60, 0x07},
      {13, 61, 0x01},
      {13, 232, 0x07},
      {13, 405, 0x07},
      {13, 577, 0x07},
      {13, 750, 0x07},
      {13, 749, 0x01},
      {13, 751, 0x00},
      // The two long sides and the far end.
      {14, 60, 0x7F},
      {50, 750, 0x7F},
      {93, 60, 0x7F},
      {94, 60, 0x40},
      {94, 400, 0x40},
      {94, 751, 0x00},
      {95, 60, 0x00},
      {50, 100, 0x00},
      // The x graduations' ticks left of the frame.
      {13, 58, 0x01},
      {13, 59, 0x01},
      {23, 58, 0x01},
      {83, 59, 0x01},
      {94, 58, 0x40},
      {93, 59, 0x00},
      {24, 58, 0x00},
      {23, 57, 0x00},
      // The grid crosses, 3 x 3 dots around dot row 7 * band + 5.
      {23, 232, 0x07},
      {23, 231, 0x02},
      {23, 233, 0x02},
      {23, 230, 0x00},
      {23, 234, 0x00},
      {22, 232, 0x00},
      {24, 232, 0x00},
      {83, 577, 0x07},
      {53, 404, 0x02},
      {93, 405, 0x00},
      {33, 300, 0x00},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Cell(page, c.band, c.column), c.byte) << "band " << c.band << " column " << c.column;
}

TEST_F(PageImageTest, BannerFillsItsBlock) {
  PageImage page = Page();
  for (int band = 20; band <= 48; ++band)
    for (int column = 1; column <= 21; ++column)
      ASSERT_EQ(Cell(page, band, column), PageBannerByte(band - 19, column))
          << band << " " << column;
  // The block is not empty, and its frame reaches its four sides.
  EXPECT_EQ(PageBannerByte(1, 1) & 0x40, 0x40);
  EXPECT_EQ(PageBannerByte(29, 21) & 0x01, 0x01);
  EXPECT_EQ(Cell(page, 19, 1), 0);
  EXPECT_EQ(Cell(page, 49, 1), 0);
}

TEST_F(PageImageTest, CurveIsARunOfDotsBetweenSamples) {
  app.FunctionMissing = 0;
  // A constant 2 lies at column trunc(2 * 172.75 + 59) = 404 on every dot row.
  PageImage flat = Page([](double, int16_t& e) {
    e = 0;
    return 2.0;
  });
  EXPECT_EQ(Cell(flat, 14, 404), 0x7F);
  EXPECT_EQ(Cell(flat, 93, 404), 0x7F);
  EXPECT_EQ(Cell(flat, 50, 403), 0x00);
  EXPECT_EQ(Cell(flat, 50, 405), 0x00);
  EXPECT_EQ(Cell(flat, 13, 404), 0x01);  // the line under the frame only
  EXPECT_EQ(Cell(flat, 94, 404), 0x40);
  // A steep line: each dot row runs from one sample's column to the next.
  PageImage steep = Page([](double x, int16_t& e) {
    e = 0;
    return x;
  });
  steep.PrepareBand(30);
  const PageBand& b = steep.Band();
  for (int k = 1; k <= 7; ++k) {
    const int from = b.curve_columns[static_cast<size_t>(k)];
    const int to = b.curve_columns[static_cast<size_t>(k + 1)];
    ASSERT_LT(from, to);
    const uint8_t bit = static_cast<uint8_t>(0x40 >> (k - 1));
    EXPECT_EQ(steep.PageByte(30, from) & bit, bit) << k;
    EXPECT_EQ(steep.PageByte(30, to) & bit, bit) << k;
    EXPECT_EQ(steep.PageByte(30, from - 1) & bit, 0) << k;
    EXPECT_EQ(steep.PageByte(30, to + 1) & bit, 0) << k;
  }
}

TEST_F(PageImageTest, OneFailedSampleLeavesTwoDotRowsEmpty) {
  app.FunctionMissing = 0;
  // Band 30's samples are at x = 1.6 - 1/140 + (k - 1) / 70; the fourth fails.
  const double failing_x = 1.6 - 1.0 / 140 + 3.0 / 70;
  PageImage page = Page([failing_x](double x, int16_t& e) {
    e = std::fabs(x - failing_x) < 1.0 / 280 ? 1 : 0;
    return 2.0;
  });
  page.PrepareBand(30);
  EXPECT_EQ(page.Band().curve_columns[4], 0);
  EXPECT_EQ(page.PageByte(30, 404), 0x7F & ~0x10 & ~0x08);
  // Neither the gap nor a failed band joins the curve to the frame.
  PageImage none = Page(NoValue);
  for (int column = 61; column <= 749; ++column) ASSERT_EQ(Cell(none, 40, column), 0) << column;
}

TEST_F(PageImageTest, ValuesBeyondTheFrameRunAlongItsSides) {
  app.FunctionMissing = 0;
  struct Case {
    double value;
    int16_t column;
  };
  const Case cases[] = {{5.0, 750}, {4.0001, 750}, {0.0, 60}, {-3.0, 60}, {1e-31, 60},
                        {1e31, 0},  {-1e31, 0},    {NAN, 0},  {2.0, 404}};
  for (const Case& c : cases) {
    const double v = c.value;
    PageImage page = Page([v](double, int16_t& e) {
      e = 0;
      return v;
    });
    page.PrepareBand(50);
    for (int k = 1; k <= 8; ++k)
      EXPECT_EQ(page.Band().curve_columns[static_cast<size_t>(k)], c.column) << v;
    // Along the sides the frame is all there is to see.
    if (c.column != 404) {
      EXPECT_EQ(page.PageByte(50, 61) | page.PageByte(50, 749), 0) << v;
    }
  }
  // A curve that leaves through the top reaches the frame's last column.
  PageImage rising = Page([](double x, int16_t& e) {
    e = 0;
    return (x - 1.6) * 40 + 3.9;
  });
  rising.PrepareBand(30);
  EXPECT_NE(rising.PageByte(30, 749), 0);
}

TEST_F(PageImageTest, PointMarkerIsAPlusOfSevenDots) {
  app.PointCount = 1;
  app.PointX[1] = 4;  // dot row trunc(4 * 70 + 98) = 378, the first of band 54
  app.PointY[1] = 2;  // column 404
  PageImage page = Page();
  struct Case {
    int band, column;
    uint8_t byte;
  };
  const Case cases[] = {
      {54, 404, 0x78}, {53, 404, 0x07}, {52, 404, 0x00}, {55, 404, 0x00},
      {54, 401, 0x40}, {54, 407, 0x40}, {54, 400, 0x00}, {54, 408, 0x00},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Cell(page, c.band, c.column), c.byte) << "band " << c.band << " column " << c.column;
}

TEST_F(PageImageTest, MarkersOutsideTheFrameAreCutAtItsSides) {
  app.PointCount = 3;
  app.PointX[1] = 4;
  app.PointY[1] = (62.5 - 59) / 172.75;  // column 62: three arm dots left of it are frame or off
  app.PointX[2] = 5;
  app.PointY[2] = -1;  // far below YMin: nothing inside the frame
  app.PointX[3] = 6;
  app.PointY[3] = 1e30;  // beyond any column
  PageImage page = Page();
  EXPECT_EQ(Cell(page, 54, 62), 0x78);
  EXPECT_EQ(Cell(page, 54, 61), 0x40);
  EXPECT_EQ(Cell(page, 54, 60), 0x7F);
  EXPECT_EQ(Cell(page, 54, 65), 0x40);
  EXPECT_EQ(Cell(page, 54, 66), 0x00);
  for (int band : {63, 64, 73, 74})
    for (int column = 61; column <= 749; ++column) {
      const bool by_cross =
          std::abs(column - 232) <= 1 || std::abs(column - 405) <= 1 || std::abs(column - 577) <= 1;
      if (by_cross) continue;
      ASSERT_EQ(Cell(page, band, column), 0) << band << " " << column;
    }
  // A marker at the start of the x axis shows only below the line under the frame.
  app.PointCount = 1;
  app.PointX[1] = 0;
  app.PointY[1] = 2;
  PageImage first = Page();
  EXPECT_EQ(Cell(first, 14, 404), 0x78);
  EXPECT_EQ(Cell(first, 13, 404), 0x01);
}

TEST_F(PageImageTest, AxisTitlesAndTheirPowerOfTen) {
  struct Case {
    int16_t exponent;
    const char* axis_x;
    const char* exponent_text;  // in bands 89..91
  };
  const Case cases[] = {
      {0, "AXE X    ", "   "}, {1, "AXE X *10", "   "},   {-3, "AXE X *10", "-3 "},
      {2, "AXE X *10", "2  "}, {-12, "AXE X *10", "-12"},
  };
  for (const Case& c : cases) {
    scale.XExponent = c.exponent;
    scale.YExponent = c.exponent;
    PageImage page = Page();
    EXPECT_TRUE(TextAt(page, 80, 16, c.axis_x)) << c.exponent;
    EXPECT_TRUE(TextAt(page, 89, 22, c.exponent_text)) << c.exponent;
    std::string axis_y = c.axis_x;
    axis_y[4] = 'Y';
    EXPECT_TRUE(TextAt(page, 1, 780, axis_y)) << c.exponent;
    EXPECT_TRUE(TextAt(page, 10, 786, c.exponent_text)) << c.exponent;
  }
}

TEST_F(PageImageTest, GraduationLabelsShowTheirFirstFiveCharacters) {
  PageImage page = Page();
  EXPECT_EQ(Text(page.Texts().x_labels[0].data(), 6), "  0.0~");
  EXPECT_EQ(Text(page.Texts().x_labels[8].data(), 6), "  8.0~");
  EXPECT_EQ(Text(page.Texts().y_labels[4].data(), 6), "  4.0~");
  for (int j = 0; j <= 8; ++j)
    EXPECT_TRUE(TextAt(page, 10 * (j + 1) + 1, 40, "  " + std::to_string(j) + ".0")) << j;
  const int y_columns[] = {57, 229, 402, 574, 747};
  for (int j = 0; j <= 4; ++j)
    EXPECT_TRUE(TextAt(page, 7, y_columns[j], "  " + std::to_string(j) + ".0")) << j;

  scale = GraduateLimits(-1000, -992, -2.5, 7.5);
  PageImage wide = Page();
  EXPECT_EQ(Text(wide.Texts().x_labels[0].data(), 6), "-1000.");
  EXPECT_TRUE(TextAt(wide, 11, 40, "-1000"));
  EXPECT_TRUE(TextAt(wide, 91, 40, "-992."));
  EXPECT_TRUE(TextAt(wide, 7, 57, " -2.5"));
}

TEST_F(PageImageTest, TitleRunsOnTwoLinesUnderItsStart) {
  app.FunctionMissing = 0;
  // 60 characters, lower case and signs outside the font among them.
  app.FormulaText = "a*x^2+b;" + std::string(42, 'C') + "0123456789";
  PageImage page = Page();
  EXPECT_TRUE(TextAt(page, 20, 785, "F(X)=A*X 2+B " + std::string(42, 'C')));
  // Characters 51..60 start the second line 5 positions further on.
  EXPECT_TRUE(TextAt(page, 20, 775, "     "));
  EXPECT_TRUE(TextAt(page, 25, 775, "0123456789"));
  EXPECT_TRUE(TextAt(page, 35, 775, std::string(40, ' ')));

  app.FormulaText = std::string(50, 'X');
  PageImage fifty = Page();
  EXPECT_TRUE(TextAt(fifty, 70, 785, "X"));
  EXPECT_TRUE(TextAt(fifty, 20, 775, std::string(55, ' ')));

  app.PlotFunctionMode = 0;
  PageImage smoothing = Page();
  EXPECT_TRUE(TextAt(smoothing, 20, 785, std::string(55, ' ')));
}

TEST_F(PageImageTest, CoefficientsAndSubtitleFollowTheState) {
  app.FunctionMissing = 0;
  app.CoefficientsMissing = 0;
  app.CoefficientCount = 5;
  for (int k = 1; k <= 6; ++k) app.Coefficients[static_cast<size_t>(k)] = k * 1.5;
  app.FitState = 0;
  app.FitDistance = 0.0123;
  PageImage page = Page();
  EXPECT_TRUE(TextAt(page, 20, 765, "A=     1.500000"));
  EXPECT_TRUE(TextAt(page, 40, 765, "B=     3.000000"));
  EXPECT_TRUE(TextAt(page, 60, 765, "C=     4.500000"));
  EXPECT_TRUE(TextAt(page, 20, 755, "D=     6.000000"));
  EXPECT_TRUE(TextAt(page, 40, 755, "E=     7.500000"));
  EXPECT_TRUE(TextAt(page, 60, 755, std::string(15, ' ')));  // F is not used
  EXPECT_TRUE(TextAt(page, 20, 795, "DISTANCE=     0.012300"));

  app.ExponentDisplay = true;
  PageImage exponent = Page();
  EXPECT_TRUE(TextAt(exponent, 20, 765, "A= 1.500000E+00"));

  struct Case {
    int16_t fit_state, mode, coefficients_missing;
    const char* subtitle;
    bool coefficients;
  };
  const Case cases[] = {
      {1, 1, 0, "                      ", true},  {2, 1, 0, "                      ", true},
      {0, 0, 0, "  LISSAGE DES POINTS  ", false}, {1, 0, 0, "  LISSAGE DES POINTS  ", false},
      {0, 1, 1, "DISTANCE= 1.230000E-02", false},
  };
  for (const Case& c : cases) {
    app.FitState = c.fit_state;
    app.PlotFunctionMode = c.mode;
    app.CoefficientsMissing = c.coefficients_missing;
    PageImage p = Page();
    EXPECT_TRUE(TextAt(p, 20, 795, c.subtitle)) << c.fit_state << " " << c.mode;
    EXPECT_EQ(Cell(p, 20, 765) != 0, c.coefficients) << c.fit_state << " " << c.mode;
  }
}

TEST_F(PageImageTest, SmoothingModeDrawsTheCurveWithoutAFunction) {
  app.FunctionMissing = 1;
  app.PlotFunctionMode = 0;
  PageImage page = Page([](double, int16_t& e) {
    e = 0;
    return 2.0;
  });
  EXPECT_EQ(Cell(page, 50, 404), 0x7F);
  app.PlotFunctionMode = 1;
  PageImage missing = Page([](double, int16_t& e) {
    e = 0;
    return 2.0;
  });
  EXPECT_EQ(Cell(missing, 50, 404), 0x00);
}

TEST_F(PageImageTest, MoreInputPointsThanMarkersAreCutAtTheMarkerLimit) {
  // An input not made by PlotInputOf may hold more points than a band has
  // markers: the band keeps the first ones.
  const std::vector<double> xs(PageBand::kMaxMarkers + 20, 4.0), ys(xs.size(), 2.0);
  PlotInput input = PlotInputOf(app);
  input.point_x = xs;
  input.point_y = ys;
  PageImage page(scale, input, NoValue);
  page.PrepareBand(54);
  EXPECT_EQ(page.Band().marker_count, PageBand::kMaxMarkers);
}

}  // namespace
}  // namespace korvelan

// The figure as PNG: what it draws lands where the data says, checked at
// the centres of markers, lines and regions.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "output/FigureSeriesDrawing.h"
#include "output/figure_fixture.h"

namespace korvelan {
namespace {

using namespace figure_test;

TEST(FigurePng, IsAWhitePageOfTheAskedSize) {
  Figure figure = FixedFigure();
  figure.size = {640, 400, FigureUnit::kPixels};
  figure.series[0].x = {5};
  figure.series[0].y = {5};
  const Picture picture = RenderPng(figure);
  ASSERT_EQ(picture.width, 640);
  ASSERT_EQ(picture.height, 400);
  EXPECT_TRUE(Near(picture.At(2, 2), kWhite, 0));
  EXPECT_TRUE(Near(picture.At(637, 397), kWhite, 0));
}

TEST(FigurePng, SizesInCentimetresAndInchesFollowTheDpi) {
  struct Case {
    FigureSize size;
    double dpi;
    int width, height;
  };
  const Case cases[] = {
      {{6, 4.5, FigureUnit::kInches}, 100, 600, 450},
      {{2.54 * 4, 2.54 * 3, FigureUnit::kCentimetres}, 150, 600, 450},
      {{1000, 750, FigureUnit::kPixels}, 300, 1000, 750},
  };
  for (const Case& c : cases) {
    Figure figure = FixedFigure();
    figure.size = c.size;
    figure.dpi = c.dpi;
    const Picture picture = RenderPng(figure);
    EXPECT_EQ(picture.width, c.width);
    EXPECT_EQ(picture.height, c.height);
  }
}

TEST(FigurePng, RecordsItsResolution) {
  for (double dpi : {72.0, 100.0, 300.0}) {
    Figure figure = FixedFigure();
    figure.dpi = dpi;
    figure.size = {4, 3, FigureUnit::kInches};
    const std::vector<uint8_t> bytes = RenderFigure(figure, FigureFormat::kPng).bytes;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) << dpi;
    png_image_free(&image);
    // pHYs, read with libpng's full interface.
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    struct Reader {
      const std::vector<uint8_t>* bytes;
      size_t at;
    } reader{&bytes, 0};
    png_set_read_fn(png, &reader, [](png_structp p, png_bytep out, size_t n) {
      auto* r = static_cast<Reader*>(png_get_io_ptr(p));
      std::copy_n(r->bytes->data() + r->at, n, out);
      r->at += n;
    });
    png_read_info(png, info);
    png_uint_32 x = 0, y = 0;
    int unit = 0;
    ASSERT_TRUE(png_get_pHYs(png, info, &x, &y, &unit)) << dpi;
    EXPECT_EQ(unit, PNG_RESOLUTION_METER);
    EXPECT_NEAR(x * 0.0254, dpi, 0.01);
    EXPECT_EQ(x, y);
    EXPECT_EQ(png_get_image_width(png, info), static_cast<png_uint_32>(4 * dpi));
    png_destroy_read_struct(&png, &info, nullptr);
  }
}

TEST(FigurePng, MarkersSitAtTheirPoints) {
  Figure figure = FixedFigure();
  figure.series[0].x = {2, 5, 8};
  figure.series[0].y = {2, 8, 3};
  const FigurePanel panel = LayOut(figure, FigureFormat::kPng).main;
  const Picture picture = RenderPng(figure);
  const SceneRect& f = panel.frame;
  for (size_t i = 0; i < 3; ++i) {
    const double x = f.x + figure.series[0].x[i] / 10 * f.width;
    const double y = f.y + f.height - figure.series[0].y[i] / 10 * f.height;
    EXPECT_TRUE(Near(picture.At(x, y), SeriesColour(0))) << "point " << i;
    // Two marker radii away, the page is bare.
    EXPECT_TRUE(Near(picture.At(x + 12, y), kWhite, 8)) << "point " << i;
  }
}

TEST(FigurePng, TheCurvePassesThroughItsValues) {
  Figure figure = FixedFigure();
  figure.series[0].curve = [](double x) -> std::optional<double> { return 0.5 * x + 2; };
  const FigurePanel panel = LayOut(figure, FigureFormat::kPng).main;
  const Picture picture = RenderPng(figure);
  const SceneRect& f = panel.frame;
  for (double x = 0.5; x < 10; x += 1) {
    const double px = f.x + x / 10 * f.width;
    const double py = f.y + f.height - (0.5 * x + 2) / 10 * f.height;
    EXPECT_TRUE(Near(picture.At(px, py), SeriesColour(0), 40)) << "x = " << x;
    EXPECT_TRUE(Near(picture.At(px, py - 8), kWhite, 8)) << "x = " << x;
    EXPECT_TRUE(Near(picture.At(px, py + 8), kWhite, 8)) << "x = " << x;
  }
}

TEST(FigurePng, TheCurveBreaksWhereItHasNoValue) {
  Figure figure = FixedFigure();
  figure.series[0].curve = [](double x) -> std::optional<double> {
    if (x > 4 && x < 6) return std::nullopt;
    return 5.0;
  };
  const FigurePanel panel = LayOut(figure, FigureFormat::kPng).main;
  const Picture picture = RenderPng(figure);
  const SceneRect& f = panel.frame;
  const double py = f.y + f.height / 2;
  EXPECT_TRUE(Near(picture.At(f.x + 0.2 * f.width, py), SeriesColour(0), 40));
  EXPECT_TRUE(Near(picture.At(f.x + 0.5 * f.width, py), kWhite, 8));
  EXPECT_TRUE(Near(picture.At(f.x + 0.8 * f.width, py), SeriesColour(0), 40));
}

// The shade of the blue over white at a fraction of the band's opacity.
int Redness(Rgb c) {
  return c.r;
}

TEST(FigurePng, BandsAreFilledBetweenTheirBoundsThePredictionLighter) {
  Figure figure = FixedFigure();
  FigureSeries& s = figure.series[0];
  s.x = {5};
  s.y = {9.5};
  s.confidence = FigureBand{{0, 10}, {4, 4}, {6, 6}};
  s.prediction = FigureBand{{0, 10}, {2, 2}, {8, 8}};
  const FigurePanel panel = LayOut(figure, FigureFormat::kPng).main;
  const Picture picture = RenderPng(figure);
  auto at = [&](double y) {
    return picture.At(panel.frame.x + 0.3 * panel.frame.width,
                      panel.frame.y + panel.frame.height - y / 10 * panel.frame.height);
  };
  const Rgb both = at(5), prediction_only = at(3), outside = at(9);
  EXPECT_TRUE(Near(outside, kWhite, 2));
  EXPECT_LT(Redness(prediction_only), 250);
  EXPECT_LT(Redness(both), Redness(prediction_only) - 20);
  // Both shades are of the series' colour: blue stays the strongest.
  EXPECT_GT(both.b, both.r);
  EXPECT_TRUE(Near(at(1), kWhite, 2));
  EXPECT_TRUE(Near(at(7), prediction_only, 2));
}

TEST(FigurePng, ErrorBarsSpanSigmaBothWays) {
  Figure figure = FixedFigure();
  FigureSeries& s = figure.series[0];
  s.x = {3, 7};
  s.y = {5, 5};
  s.sigma_y = {2, 0};
  s.sigma_x = {0, 1.5};
  const FigurePanel panel = LayOut(figure, FigureFormat::kPng).main;
  const Picture picture = RenderPng(figure);
  const SceneRect& f = panel.frame;
  // An error bar is a line of 0.8 pt, about a pixel at 100 dpi.
  auto bar_at = [&](double x, double y, bool horizontal) {
    const double ink = InkAcross(picture, f.x + x / 10 * f.width,
                                 f.y + f.height - y / 10 * f.height, horizontal, SeriesColour(0));
    return ink > 0.8 && ink < 1.5;
  };
  auto bare = [&](double x, double y) {
    return Near(picture.At(f.x + x / 10 * f.width, f.y + f.height - y / 10 * f.height), kWhite, 8);
  };
  EXPECT_TRUE(bar_at(3, 6.6, false));
  EXPECT_TRUE(bar_at(3, 3.4, false));
  EXPECT_TRUE(bare(3, 7.4));  // beyond the bar's end
  EXPECT_TRUE(bar_at(8.2, 5, true));
  EXPECT_TRUE(bar_at(5.8, 5, true));
  EXPECT_TRUE(bare(7, 6.6));  // no vertical bar without sigma
}

TEST(FigurePng, TheResidualPanelHasItsZeroLineAndPoints) {
  Figure figure = FixedFigure();
  FigureSeries& s = figure.series[0];
  s.x = {2, 5, 8};
  s.y = {2, 5, 8};
  s.residuals = {1, -1, 0.5};
  figure.residual_panel = true;
  const FigureLayout layout = LayOut(figure, FigureFormat::kPng);
  ASSERT_TRUE(layout.residuals);
  const FigurePanel& r = *layout.residuals;
  EXPECT_GT(r.frame.y, layout.main.frame.y + layout.main.frame.height);
  EXPECT_DOUBLE_EQ(r.frame.x, layout.main.frame.x);
  EXPECT_DOUBLE_EQ(r.frame.width, layout.main.frame.width);
  const Picture picture = RenderPng(figure);
  const ScenePoint zero = r.ToPage(3.5, 0);
  EXPECT_TRUE(Near(picture.At(zero.x, zero.y), figure_style::kZeroLine, 40));
  for (size_t i = 0; i < 3; ++i) {
    const ScenePoint p = r.ToPage(s.x[i], s.residuals[i]);
    EXPECT_TRUE(Near(picture.At(p.x, p.y), SeriesColour(0))) << "residual " << i;
  }
}

TEST(FigurePng, NothingOfTheDataIsDrawnOutsideTheFrame) {
  Figure figure = FixedFigure();
  FigureSeries& s = figure.series[0];
  s.x = {-5, 5, 15, 5};
  s.y = {5, -5, 5, 50};
  s.sigma_y = {1, 30, 1, 1};
  s.curve = [](double x) -> std::optional<double> { return 100 * x - 300; };
  s.confidence = FigureBand{{-10, 20}, {-50, -50}, {50, 50}};
  const FigurePanel panel = LayOut(figure, FigureFormat::kPng).main;
  const Picture picture = RenderPng(figure);
  const SceneRect& f = panel.frame;
  int outside = 0, inside = 0;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      const Rgb c = picture.At(x, y);
      // Anything bluish: the series' colour or its shade, never the ink.
      if (c.b <= c.r + 10) continue;
      const bool in =
          x >= f.x - 1 && x <= f.x + f.width + 1 && y >= f.y - 1 && y <= f.y + f.height + 1;
      (in ? inside : outside) += 1;
    }
  EXPECT_GT(inside, 1000);
  EXPECT_EQ(outside, 0);
}

TEST(FigurePng, SeveralSeriesHaveTheirOwnColoursAndMarkers) {
  Figure figure = FixedFigure();
  figure.series.resize(3);
  for (size_t i = 0; i < 3; ++i) {
    figure.series[i].x = {2.0 + 3.0 * static_cast<double>(i)};
    figure.series[i].y = {5};
  }
  EXPECT_NE(figure_style::LookOf(0).marker, figure_style::LookOf(1).marker);
  const FigurePanel panel = LayOut(figure, FigureFormat::kPng).main;
  const Picture picture = RenderPng(figure);
  for (size_t i = 0; i < 3; ++i) {
    const ScenePoint p = panel.ToPage(figure.series[i].x[0], 5);
    EXPECT_TRUE(Near(picture.At(p.x, p.y), SeriesColour(i), 16)) << "series " << i;
    for (size_t j = 0; j < 3; ++j)
      if (j != i) {
        EXPECT_FALSE(Near(picture.At(p.x, p.y), SeriesColour(j), 16));
      }
  }
}

TEST(FigurePng, ALogAxisPlacesDecadesEvenly) {
  Figure figure = FixedFigure();
  figure.log_x = true;
  figure.x_range = FigureRange{1, 100};
  figure.series[0].x = {10, 100.0 / std::sqrt(10.0)};
  figure.series[0].y = {5, 2};
  const FigurePanel panel = LayOut(figure, FigureFormat::kPng).main;
  const Picture picture = RenderPng(figure);
  const SceneRect& f = panel.frame;
  // 10 halfway between 1 and 100, 10^1.5 three quarters of the way.
  EXPECT_TRUE(Near(picture.At(f.x + 0.5 * f.width, f.y + 0.5 * f.height), SeriesColour(0)));
  EXPECT_TRUE(Near(picture.At(f.x + 0.75 * f.width, f.y + 0.8 * f.height), SeriesColour(0)));
}

TEST(FigurePng, ALogYAxisCurveAndBarsReachingZero) {
  Figure figure = FixedFigure();
  figure.log_y = true;
  figure.y_range = FigureRange{0.1, 1000};
  FigureSeries& s = figure.series[0];
  s.x = {5};
  s.y = {1};
  s.sigma_y = {2};  // its lower end below zero runs off the frame
  s.curve = [](double x) -> std::optional<double> { return std::pow(10.0, x / 5 - 1); };
  const FigurePanel panel = LayOut(figure, FigureFormat::kPng).main;
  const Picture picture = RenderPng(figure);
  const SceneRect& f = panel.frame;
  // The curve: 10^(x/5 - 1) is a straight line from 0.1 to 10 on this axis.
  for (double x : {1.0, 4.0, 9.0}) {
    const double fy = (x / 5 - 1 + 1) / 4;
    EXPECT_TRUE(Near(picture.At(f.x + x / 10 * f.width, f.y + f.height - fy * f.height),
                     SeriesColour(0), 40))
        << "x = " << x;
  }
  EXPECT_TRUE(Near(picture.At(f.x + 0.5 * f.width, f.y + f.height - 2), SeriesColour(0), 80));
}

// 10^5 points: markers are thinned to what shows, every point still covered
// by a marker near it, and the curve keeps all its samples.
TEST(FigurePng, ManyPointsAreThinnedButEachStaysVisible) {
  Figure figure;
  figure.legend = LegendPlace::kNone;
  figure.series.emplace_back();
  FigureSeries& s = figure.series[0];
  constexpr int kPoints = 100000;
  for (int i = 0; i < kPoints; ++i) {
    const double x = i * 1e-4;
    s.x.push_back(x);
    s.y.push_back(std::sin(x) + 0.3 * std::sin(977.0 * i));
  }
  s.curve = [](double x) -> std::optional<double> { return std::sin(x); };
  const FigureLayout layout = LayOut(figure, FigureFormat::kPng);
  std::vector<ScenePoint> drawn;
  size_t curve_samples = 0;
  for (const SceneGroup& group : layout.scene.groups)
    for (const SceneItem& item : group.items) {
      if (group.name == "markers") drawn.push_back(std::get<SceneMarker>(item).at);
      if (group.name == "curves") curve_samples += std::get<ScenePath>(item).points.size();
    }
  EXPECT_LT(drawn.size(), static_cast<size_t>(kPoints) / 4);
  EXPECT_GT(drawn.size(), 1000u);
  FigurePage page;
  std::string message;
  ASSERT_EQ(PageOf(figure, FigureFormat::kPng, page, message), FigureStatus::kOk);
  EXPECT_EQ(curve_samples, CurveSamples(page, layout.main.frame.width));
  EXPECT_GE(curve_samples, 500u);
  // Every point lies within a marker's reach of a drawn marker.
  const double reach = 1.5 * figure_style::kMarkerRadiusPt * page.units_per_point;
  const double cell = reach;
  std::vector<std::vector<ScenePoint>> grid;
  const auto columns = static_cast<size_t>(page.width / cell) + 2;
  const auto rows = static_cast<size_t>(page.height / cell) + 2;
  grid.resize(columns * rows);
  auto slot = [&](ScenePoint p) {
    return static_cast<size_t>(p.y / cell) * columns + static_cast<size_t>(p.x / cell);
  };
  for (ScenePoint p : drawn) grid[slot(p)].push_back(p);
  size_t uncovered = 0;
  for (int i = 0; i < kPoints; i += 7) {
    const ScenePoint p =
        layout.main.ToPage(s.x[static_cast<size_t>(i)], s.y[static_cast<size_t>(i)]);
    bool covered = false;
    for (int dy = -1; dy <= 1 && !covered; ++dy)
      for (int dx = -1; dx <= 1 && !covered; ++dx) {
        const ScenePoint q{p.x + dx * cell, p.y + dy * cell};
        for (ScenePoint m : grid[slot(q)])
          covered = covered || std::hypot(m.x - p.x, m.y - p.y) <= reach;
      }
    uncovered += covered ? 0 : 1;
  }
  EXPECT_EQ(uncovered, 0u);
  const Picture picture = RenderPng(figure);
  const ScenePoint mid = layout.main.ToPage(5.0, std::sin(5.0));
  EXPECT_TRUE(Near(picture.At(mid.x, mid.y), SeriesColour(0), 40));
}

// Points crowd one corner after another: the legend goes elsewhere.
TEST(FigurePng, TheLegendHidesNoPoint) {
  struct Case {
    double x0, y0;
  };
  const Case corners[] = {{8, 8}, {0.5, 8}, {8, 0.5}, {0.5, 0.5}};
  for (const Case& c : corners) {
    Figure figure = FixedFigure();
    figure.legend = LegendPlace::kInside;
    FigureSeries& s = figure.series[0];
    for (int i = 0; i < 10; ++i)
      for (int j = 0; j < 10; ++j) {
        s.x.push_back(c.x0 + 0.15 * i);
        s.y.push_back(c.y0 + 0.15 * j);
      }
    // A curve along the middle, so that the middle positions cost too.
    s.curve = [](double) -> std::optional<double> { return 5.0; };
    s.legend = {"y = A", "A = 5 ± 0,1"};
    const FigureLayout layout = LayOut(figure, FigureFormat::kPng);
    ASSERT_TRUE(layout.legend);
    for (size_t i = 0; i < s.x.size(); ++i) {
      const ScenePoint p = layout.main.ToPage(s.x[i], s.y[i]);
      EXPECT_FALSE(layout.legend->Contains(p)) << "corner " << c.x0 << "," << c.y0;
    }
    EXPECT_TRUE(layout.legend->x >= layout.main.frame.x &&
                layout.legend->x + layout.legend->width <=
                    layout.main.frame.x + layout.main.frame.width);
  }
}

TEST(FigurePng, ALegendOutsideNarrowsTheFrame) {
  Figure figure = FixedFigure();
  figure.series[0].x = {5};
  figure.series[0].y = {5};
  figure.series[0].legend = {"y = A*x + B"};
  figure.legend = LegendPlace::kInside;
  const FigureLayout inside = LayOut(figure, FigureFormat::kPng);
  figure.legend = LegendPlace::kOutside;
  const FigureLayout outside = LayOut(figure, FigureFormat::kPng);
  ASSERT_TRUE(outside.legend);
  EXPECT_LT(outside.main.frame.width, inside.main.frame.width);
  EXPECT_GE(outside.legend->x, outside.main.frame.x + outside.main.frame.width);
  figure.legend = LegendPlace::kNone;
  EXPECT_FALSE(LayOut(figure, FigureFormat::kPng).legend);
}

}  // namespace
}  // namespace korvelan

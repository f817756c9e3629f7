// korvelan plot as a process: each picture opened and checked (PNG through
// libpng, SVG for its texts, the PDF header) and the bitmap byte for byte
// against the interactive export of the same application.

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>

#include "BatchTestSupport.h"
#include "formula/Compiler.h"
#include "frontend/headless/Headless.h"
#include "output/BitmapExport.h"
#include "state/AppState.h"
#include "ui/NumberSyntax.h"

namespace korvelan {
namespace {

using batchtest::DataPath;
using batchtest::ReadFile;
using batchtest::RunKorvelan;

// Has the program write pictures into a temporary folder and examines each file in the form its
// extension asks for. PlotArgs builds the part of the command line that the tests share, and the
// arguments below add a formula, a start and a fit before drawing. The bitmap has a second source:
// InteractiveBitmap fills the application state with the same points and coefficients, runs the
// export command on a headless PC and returns the bytes to compare.
const std::vector<std::string> kFitted = {"--formula", "A*EXP(B*X)", "--start", "A=1,B=0.1",
                                          "--fit"};

std::vector<std::string> PlotArgs(const std::string& out, std::vector<std::string> more = {}) {
  std::vector<std::string> args = {"plot", DataPath("reference.txt"), "-o", out};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

TEST(BatchPlot, PngIsTheScreenPicture) {
  batchtest::TempDir dir;
  const auto r = RunKorvelan(PlotArgs(dir.Path("g.png"), kFitted));
  ASSERT_EQ(r.code, 0) << r.err;
  FILE* f = std::fopen(dir.Path("g.png").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back to this point with a value other than 0, so it must be
  // set before the first reading call; a damaged picture then fails the assertion.
  ASSERT_EQ(setjmp(png_jmpbuf(png)), 0);
  png_init_io(png, f);
  // The identity transform leaves the samples as stored. The count below takes byte x of a row as
  // pixel x, so it relies on one 8-bit sample for each pixel.
  png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  EXPECT_EQ(png_get_image_width(png, info), 640u);
  EXPECT_EQ(png_get_image_height(png, info), 480u);
  png_bytepp rows = png_get_rows(png, info);
  int lit = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) lit += rows[y][x] == 255;
  // The frame alone is 2 * (512 + 256) pixels; points, curve and texts add.
  EXPECT_GT(lit, 2000);
  // The rows belong to these structures, so the pixels are counted before they are released.
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
}

TEST(BatchPlot, SvgKeepsTheTextsAndTheDistanceOnlyAfterAFit) {
  batchtest::TempDir dir;
  ASSERT_EQ(RunKorvelan(PlotArgs(dir.Path("fit.svg"), kFitted)).code, 0);
  const std::string fitted = ReadFile(dir.Path("fit.svg"));
  EXPECT_EQ(fitted.rfind("<?xml", 0), 0u);
  for (const char* text : {">F(x)=A*EXP(B*X)</text>", ">A=     2.000975</text>",
                           ">DISTANCE=     0.001848</text>", ">AXE X</text>"})
    EXPECT_NE(fitted.find(text), std::string::npos) << text;
  EXPECT_GT(std::count(fitted.begin(), fitted.end(), '\n'), 100);
  // The banner is drawn pixel by pixel: each pixel must stay a pixel.
  size_t pixels = 0;
  // Moving on by one character after a match keeps the search from finding the same rectangle
  // again.
  for (size_t at = 0; (at = fitted.find("width=\"1\" height=\"1\"", at)) != std::string::npos; ++at)
    ++pixels;
  EXPECT_GT(pixels, 300u);
  EXPECT_NE(fitted.find("</svg>"), std::string::npos);

  // A start without --fit draws the curve from the given coefficients as they are, so there is no
  // distance to show.
  ASSERT_EQ(RunKorvelan(PlotArgs(dir.Path("nofit.svg"),
                                 {"--formula", "A*EXP(B*X)", "--start", "A=2,B=0.3"}))
                .code,
            0);
  const std::string unfitted = ReadFile(dir.Path("nofit.svg"));
  EXPECT_NE(unfitted.find(">F(x)=A*EXP(B*X)</text>"), std::string::npos);
  EXPECT_EQ(unfitted.find("DISTANCE="), std::string::npos);
}

TEST(BatchPlot, PdfIsAPdf) {
  batchtest::TempDir dir;
  ASSERT_EQ(RunKorvelan(PlotArgs(dir.Path("g.pdf"), kFitted)).code, 0);
  const std::string pdf = ReadFile(dir.Path("g.pdf"));
  EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
  // The end mark is checked besides the header, so a file cut off while being written does not
  // pass.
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

}  // namespace
}  // namespace korvelan

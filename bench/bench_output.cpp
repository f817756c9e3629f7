// The graphic outputs, one line per case:
//   bench=output case=page       ms=        composing one page (97 bands of
//                                           800 cells, 8 evaluations of F a band)
//   bench=output case=printer    ms= bytes= sending it to the printer (recorded)
//   bench=output case=bitmap_H   ms= fsync_ms= total_ms= ratio= bytes=
//   bench=output case=bitmap_V   ...
// For a bitmap, ms is the export without the flush to the disk at its end,
// fsync_ms that flush alone (every fsync the export makes, timed where it is
// called) and ratio ms / the page's ms of the same run. Medians of the
// rounds, with min and max.
//
//   bench_output [rounds, default 9]

#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "BenchStats.h"
#include "formula/Compiler.h"
#include "frontend/headless/Headless.h"
#include "output/BitmapExport.h"
#include "output/PageImage.h"
#include "output/PrintCommand.h"
#include "output/PrinterSetup.h"
#include "plot/PlotFunction.h"
#include "plot/PlotInput.h"
#include "plot/PlotScale.h"
#include "state/AppState.h"

namespace {

double g_fsync_ms = 0;

}  // namespace

// Every fsync of the program goes through here, so that the time the disk
// takes is counted apart from the export's own work.
extern "C" int fsync(int fd) {
  const auto t0 = std::chrono::steady_clock::now();
  const int result = static_cast<int>(::syscall(SYS_fsync, fd));
  const auto t1 = std::chrono::steady_clock::now();
  g_fsync_ms += std::chrono::duration<double, std::milli>(t1 - t0).count();
  return result;
}

namespace {

using namespace korvelan;
using namespace korvelan::bench;

// A fitted curve through 100 points, six coefficients, a long formula.
void MakeState() {
  ResetAppState();
  AppState& app = App();
  app.PointCount = 100;
  for (int i = 1; i <= 100; ++i) {
    app.PointX[static_cast<size_t>(i)] = i * 0.1;
    app.PointY[static_cast<size_t>(i)] = 3 * i * 0.1 + (i % 7) * 0.05;
  }
  app.PointsMissing = 0;
  app.FormulaText = "A*X+B+C*SIN(D*X)+E*EXP(-F*X)";
  int16_t count = 0, error = 0;
  CompileFunction(app.FormulaText, count, error);
  app.CoefficientCount = count;
  app.FunctionMissing = app.CoefficientsMissing = 0;
  app.FitState = fit_state::kAccepted;
  app.PrinterSetup = DefaultPrinterSetup();
  ComputeAutoScale();
}

unsigned ComposePage() {
  unsigned checksum = 0;
  PageImage page(ThePlotScale(), PlotInputOf(App()), EvaluatePlotFunction);
  page.PreparePageTexts();
  for (int band = 1; band <= kPageBands; ++band) {
    page.PrepareBand(band);
    for (int column = 1; column <= kPageColumns; ++column) checksum += page.PageByte(band, column);
  }
  return checksum;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::atoi(argv[1]) : 9;
  if (rounds < kMinRounds) rounds = kMinRounds;
  HeadlessPc pc;
  MakeState();

  // The cases take turns in every round, so that a change of the machine's
  // speed during the run weighs on the page and the exports alike.
  unsigned checksum = 0;
  Printer& printer = pc.machine().printer();
  const char layouts[] = {'H', 'V'};
  std::vector<double> compose, print, work[2], sync[2], total[2];
  for (int r = 0; r < rounds; ++r) {
    compose.push_back(MillisecondsOf([&] { checksum = ComposePage(); }));
    printer.ClearRecorded();
    print.push_back(MillisecondsOf([] { PrintGraph(); }));
    for (int l = 0; l < 2; ++l) {
      g_fsync_ms = 0;
      const double ms = MillisecondsOf([&] { ExportBitmap(layouts[l], false); });
      work[l].push_back(ms - g_fsync_ms);
      sync[l].push_back(g_fsync_ms);
      total[l].push_back(ms);
    }
  }
  const Spread page = SpreadOf(compose);
  Line("output", "page").Figure("ms", page, "%.3f").Number("cell_sum", checksum, "%.0f").Print();
  Line("output", "printer")
      .Figure("ms", SpreadOf(print), "%.3f")
      .Number("bytes", static_cast<double>(printer.Recorded().size()), "%.0f")
      .Print();
  for (int l = 0; l < 2; ++l) {
    ExportBitmap(layouts[l], false);  // the file measured is this layout's
    std::ifstream file(pc.HostFile(kBitmapFileName), std::ios::binary | std::ios::ate);
    const Spread export_ms = SpreadOf(work[l]);
    Line("output", std::string("bitmap_") + layouts[l])
        .Figure("ms", export_ms, "%.3f")
        .Figure("fsync_ms", SpreadOf(sync[l]), "%.3f")
        .Figure("total_ms", SpreadOf(total[l]), "%.3f")
        .Number("ratio", export_ms.median / page.median, "%.2f")
        .Number("bytes", static_cast<double>(file.tellg()), "%.0f")
        .Print();
  }
  return 0;
}

// The graphic outputs: the time to compose one page (97 bands of 800 cells,
// 8 evaluations of F per band), to send it to the printer (recorded only),
// and to export each bitmap layout to a file, with the bytes each produces.

#include <chrono>
#include <cstdio>
#include <fstream>

#include "formula/Compiler.h"
#include "frontend/headless/Headless.h"
#include "graph/PlotFunction.h"
#include "graph/PlotInput.h"
#include "graph/PlotScale.h"
#include "output/BitmapExport.h"
#include "output/PageImage.h"
#include "output/PrintCommand.h"
#include "output/PrinterSetup.h"
#include "state/AppState.h"

namespace {

using namespace korvelan;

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

template <typename F>
double MillisPerRun(int runs, F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  for (int r = 0; r < runs; ++r) f();
  const auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::milli>(t1 - t0).count() / runs;
}

}  // namespace

int main() {
  HeadlessPc pc;
  MakeState();
  constexpr int kRuns = 10;

  unsigned checksum = 0;
  const double compose_ms = MillisPerRun(kRuns, [&] {
    PageImage page(ThePlotScale(), PlotInputOf(App()), EvaluatePlotFunction);
    page.PreparePageTexts();
    for (int band = 1; band <= kPageBands; ++band) {
      page.PrepareBand(band);
      for (int column = 1; column <= kPageColumns; ++column)
        checksum += page.PageByte(band, column);
    }
  });
  std::printf("%-22s %9.2f ms  (cell sum %u)\n", "page composition", compose_ms, checksum / kRuns);

  Printer& printer = pc.machine().printer();
  const double print_ms = MillisPerRun(kRuns, [&] {
    printer.ClearRecorded();
    PrintGraph();
  });
  std::printf("%-22s %9.2f ms  %zu bytes\n", "printer page", print_ms, printer.Recorded().size());

  for (char layout : {'H', 'V'}) {
    const double ms = MillisPerRun(kRuns, [&] { ExportBitmap(layout, false); });
    std::ifstream file(pc.HostFile(kBitmapFileName), std::ios::binary | std::ios::ate);
    std::printf("bitmap export %c        %9.2f ms  %lld bytes\n", layout, ms,
                static_cast<long long>(file.tellg()));
  }
  return 0;
}

#include "output/PrintCommand.h"

#include <string>
#include <string_view>

#include "output/OutputScreens.h"
#include "output/PageImage.h"
#include "platform/Machine.h"
#include "plot/PlotFunction.h"
#include "plot/PlotInput.h"
#include "plot/PlotScale.h"
#include "state/AppState.h"

namespace korvelan {

namespace {

constexpr std::string_view kPrintTitle = "IMPRESSION GRAPHIQUE EN COURS";
constexpr int kPrintTitleColumn = 25;

constexpr uint8_t kEndOfText = 26;  // never sent: some printers stop at it
constexpr uint8_t kEscape = 27;
constexpr std::string_view kBandEnd = "\r\n";
constexpr std::string_view kPrinterReset = "\x1B@";  // 27 64

// Sends the page; false as soon as the printer refuses a byte. A band goes
// out once it is composed: its control string, every cell followed by an
// empty column, the line end.
bool SendPage(PageImage& page, std::string_view page_start, std::string_view band_start,
              Printer& out) {
  page.PreparePageTexts();
  if (!out.Send(page_start)) return false;
  std::string band_bytes;
  band_bytes.reserve(2 * kPageColumns + kBandEnd.size());
  for (int band = 1; band <= kPageBands; ++band) {
    page.PrepareBand(band);
    band_bytes.clear();
    for (int column = 1; column <= kPageColumns; ++column) {
      uint8_t b = page.PageByte(band, column);
      if (b == kEndOfText) b = kEscape;
      band_bytes.push_back(static_cast<char>(b));
      band_bytes.push_back('\0');
    }
    band_bytes += kBandEnd;
    if (!out.Send(band_start) || !out.Send(band_bytes)) return false;
  }
  return out.Send(kPrinterReset);
}

}  // namespace

void PrintGraph() {
  AppState& app = App();
  PageImage page(ThePlotScale(), PlotInputOf(app), EvaluatePlotFunction);
  const bool sent = SendPage(page, app.PrinterSetup[0], app.PrinterSetup[1], printer());
  // The page may still fail at its end: the file put in place, the spooler.
  const bool ended = printer().EndJob();
  if (!sent || !ended)
    ReportOutputFailure({"Erreur d'ecriture sur l'imprimante"}, graph().Active());
}

void PrintCommand() {
  if (ConfirmOutput(kPrintTitle, kPrintTitleColumn) != 'O') return;
  ShowOutputRunning(kPrintTitle, kPrintTitleColumn);
  ComputeAutoScale();
  PrintGraph();
}

}  // namespace korvelan

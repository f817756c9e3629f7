#include "output/BitmapExport.h"

#include <span>
#include <string>
#include <string_view>

#include "output/BitmapProgress.h"
#include "output/OutputScreens.h"
#include "output/PageImage.h"
#include "output/PageRaster.h"
#include "output/RasterHeap.h"
#include "platform/Machine.h"
#include "plot/PlotFunction.h"
#include "plot/PlotInput.h"
#include "plot/PlotScale.h"
#include "state/AppState.h"

namespace korvelan {

namespace {

constexpr int kCommandTitleColumn = 10;
constexpr std::string_view kHorizontalTitle =
    "SORTIE GRAPHIQUE VERS FICHIER BITMAP HORIZONTAL EN COURS";
constexpr std::string_view kVerticalTitle =
    "SORTIE GRAPHIQUE VERS FICHIER BITMAP VERTICAL EN COURS";

// The file is written as records of 2 bytes: the header (62) and the rows
// (172 or 100 bytes) are all made of whole records.
constexpr size_t kRecordSize = 2;

bool WriteBytes(TypedFile& file, const uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count; i += kRecordSize)
    if (file.Write(std::span<const uint8_t>(bytes + i, kRecordSize)) != dos_error::kOk)
      return false;
  return true;
}

// Composes the page into the raster, band by band, the columns of a band
// from 800 down to 1.
void ComposePage(PageRaster& raster, BitmapProgress& progress) {
  PageImage page(ThePlotScale(), PlotInputOf(App()), EvaluatePlotFunction);
  page.PreparePageTexts();
  for (int band = 1; band <= kPageBands; ++band) {
    page.PrepareBand(band);
    for (int column = kPageColumns; column >= 1; --column)
      raster.ClearDots(band, column, page.PageByte(band, column));
    progress.Band(band);
  }
}

// `put(bytes, count)` takes the next bytes of the file and says whether they
// were written: the drive's records, or memory.
template <class Put>
bool WriteHeader(Put&& put, BitmapLayout layout) {
  const std::array<uint8_t, kBitmapHeaderSize> header = BitmapHeader(layout);
  return put(header.data(), header.size());
}

// The pixel rows, bottom first; false at the first failed write.
template <class Put>
bool WriteRows(Put&& put, BitmapLayout layout, const PageRaster& raster, BitmapProgress& progress) {
  const BitmapGeometry& g = raster.Geometry();
  for (int i = 0; i < g.written_rows; ++i) {
    for (int copy = 0; copy < g.copies; ++copy)
      if (!put(raster.WrittenRow(i), static_cast<size_t>(g.row_bytes))) return false;
    progress.Row(layout, i);
  }
  return true;
}

}  // namespace

void ExportBitmap(char layout_letter, bool from_viewer) {
  const BitmapLayout layout = BitmapLayoutOf(layout_letter);
  const BitmapGeometry geometry = GeometryOf(layout);
  BitmapProgress progress(from_viewer);
  progress.Frame(0);

  RasterHeap& heap = TheRasterHeap();
  PageRaster raster(layout, heap);
  if (heap.MemAvail() < geometry.memory || !raster.Allocate()) {
    ReportOutputFailure(
        {"Allocation memoire impossible", "Il y a " + std::to_string(heap.MemAvail()) +
                                              " octets disponibles et on en veut " +
                                              std::to_string(geometry.memory)},
        from_viewer);
    return;
  }

  const char drive_letter = App().DefaultDrive;
  const std::string path = std::string(1, drive_letter) + ":" + kBitmapFileName;
  DosFs& fs = dosFs();
  TypedFile file;
  if (file.Create(fs, path, kRecordSize) != dos_error::kOk) {
    raster.Release();
    ReportOutputFailure({"Disque non present ou protege"}, from_viewer);
    return;
  }
  // DosFs counts drives from 0 for A; a letter it does not know has no space.
  if (fs.DiskFree(drive_letter - 'A') < geometry.file_size) {
    raster.Release();
    file.Discard();
    ReportOutputFailure({"Espace disque insuffisant"}, from_viewer);
    return;
  }

  const auto put = [&file](const uint8_t* bytes, size_t count) {
    return WriteBytes(file, bytes, count);
  };
  bool written = WriteHeader(put, layout);
  if (written) {
    ComposePage(raster, progress);
    progress.Frame(1);
    written = WriteRows(put, layout, raster, progress);
  }
  raster.Release();
  // A file cut short is worth nothing: it never takes the place of the old
  // one (the file system drops it), and the user is told.
  if (!written) file.Discard();
  if (!written || file.Close() != dos_error::kOk)
    ReportOutputFailure({"Erreur d'ecriture du fichier KORVELAN.BMP"}, from_viewer);
}

bool ComposeBitmapFile(char layout_letter, std::string& bytes) {
  bytes.clear();
  const BitmapLayout layout = BitmapLayoutOf(layout_letter);
  const BitmapGeometry geometry = GeometryOf(layout);
  BitmapProgress progress(false);
  progress.Frame(0);
  RasterHeap& heap = TheRasterHeap();
  PageRaster raster(layout, heap);
  if (heap.MemAvail() < geometry.memory || !raster.Allocate()) return false;
  const auto put = [&bytes](const uint8_t* data, size_t count) {
    bytes.append(reinterpret_cast<const char*>(data), count);
    return true;
  };
  WriteHeader(put, layout);
  ComposePage(raster, progress);
  progress.Frame(1);
  WriteRows(put, layout, raster, progress);
  raster.Release();
  return true;
}

void BitmapCommand(char layout) {
  const std::string_view title = layout == 'H' ? kHorizontalTitle : kVerticalTitle;
  if (ConfirmOutput(title, kCommandTitleColumn) != 'O') return;
  ShowOutputRunning(title, kCommandTitleColumn);
  ComputeAutoScale();
  ExportBitmap(layout, false);
}

void BitmapHorizontalCommand() {
  BitmapCommand('H');
}

void BitmapVerticalCommand() {
  BitmapCommand('V');
}

}  // namespace korvelan

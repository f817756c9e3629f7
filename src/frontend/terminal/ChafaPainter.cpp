// The terminal's pictures drawn by libchafa, built into korvelan-picture.so
// (frontend/terminal/ChafaModule.h): the terminal front-end loads chafa and
// glib only when it first shows the graphics screen.

#include <chafa.h>

#include <string_view>

#include "frontend/terminal/ChafaModule.h"

namespace korvelan::term {

namespace {

// Mosaic resolution: the dots of a braille character.
constexpr int kDotsAcross = 2;
constexpr int kDotsDown = 4;
// chafa looks at 8 x 8 pixels of each cell.
constexpr int kChafaCellPx = 8;

ChafaCanvasMode CanvasModeFor(const PictureTarget& target) {
  if (target.mode != PictureMode::kSymbols) return CHAFA_CANVAS_MODE_TRUECOLOR;
  if (target.colours >= 256) return CHAFA_CANVAS_MODE_INDEXED_240;
  if (target.colours >= 16) return CHAFA_CANVAS_MODE_INDEXED_16;
  if (target.colours >= 8) return CHAFA_CANVAS_MODE_INDEXED_8;
  return CHAFA_CANVAS_MODE_FGBG;
}

}  // namespace

struct ChafaPainter {
  ChafaTermInfo* term_info = nullptr;
  ChafaSymbolMap* symbols = nullptr;
};

namespace {

ChafaPainter* NewChafaPainter() {
  ChafaPainter* chafa = new ChafaPainter;
  // The fallback description knows every sequence (sixel, kitty, colours);
  // whether to use them is our choice.
  chafa->term_info = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
  chafa->symbols = chafa_symbol_map_new();
  chafa_symbol_map_add_by_tags(
      chafa->symbols,
      static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BRAILLE | CHAFA_SYMBOL_TAG_SPACE));
  return chafa;
}

void FreeChafaPainter(ChafaPainter* chafa) {
  if (chafa->symbols) chafa_symbol_map_unref(chafa->symbols);
  if (chafa->term_info) chafa_term_info_unref(chafa->term_info);
  delete chafa;
}

std::string RenderWithChafa(ChafaPainter* chafa, const std::vector<uint8_t>& pixels, int width,
                            int height, const PictureLayout& layout, const PictureTarget& target,
                            bool clear_first) {
  std::string out = "\x1b[?25l\x1b[0m";
  if (clear_first) {
    out += target.colours >= 256 ? "\x1b[48;5;16m" : "\x1b[40m";
    out += "\x1b[2J\x1b[0m";
  }
  bool pixel_mode = target.mode != PictureMode::kSymbols;
  int cell_w = pixel_mode ? target.cell_width_px : kChafaCellPx;
  int cell_h = pixel_mode ? target.cell_height_px : kChafaCellPx;
  int image_w = layout.width_cells * cell_w;
  int image_h = layout.height_cells * cell_h;

  ChafaCanvasConfig* config = chafa_canvas_config_new();
  chafa_canvas_config_set_geometry(config, layout.width_cells, layout.height_cells);
  chafa_canvas_config_set_cell_geometry(config, cell_w, cell_h);
  chafa_canvas_config_set_canvas_mode(config, CanvasModeFor(target));
  chafa_canvas_config_set_pixel_mode(
      config, target.mode == PictureMode::kSixel   ? CHAFA_PIXEL_MODE_SIXELS
              : target.mode == PictureMode::kKitty ? CHAFA_PIXEL_MODE_KITTY
                                                   : CHAFA_PIXEL_MODE_SYMBOLS);
  chafa_canvas_config_set_symbol_map(config, chafa->symbols);
  chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
  chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
  chafa_canvas_config_set_fg_color(config, 0xFFFFFF);
  chafa_canvas_config_set_bg_color(config, 0x000000);
  ChafaCanvas* canvas = chafa_canvas_new(config);
  if (pixel_mode) {
    std::vector<uint8_t> rgba = PixelsToRgba(ScalePixels(pixels, width, height, image_w, image_h));
    chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba.data(), image_w,
                                 image_h, image_w * 4);
  } else {
    // The dot grid first (no line is lost), then each cell is the braille
    // character of its dots: exact and always light on black, where chafa's
    // own matching would pick inverted cells and greyed backgrounds.
    std::vector<uint8_t> dots = ScalePixels(pixels, width, height, layout.width_cells * kDotsAcross,
                                            layout.height_cells * kDotsDown);
    std::vector<MosaicCell> cells = BrailleMosaic(dots, layout.width_cells, layout.height_cells);
    // chafa prints only a canvas that was drawn: a black one first.
    std::vector<uint8_t> black(static_cast<size_t>(image_w) * image_h * 4, 0);
    for (size_t i = 3; i < black.size(); i += 4) black[i] = 0xFF;
    chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, black.data(), image_w,
                                 image_h, image_w * 4);
    for (int row = 0; row < layout.height_cells; ++row)
      for (int column = 0; column < layout.width_cells; ++column) {
        const MosaicCell& cell = cells[static_cast<size_t>(row) * layout.width_cells + column];
        // A blank rather than the empty braille pattern: text reads the same
        // over it (and tmux copies it as a blank).
        chafa_canvas_set_char_at(canvas, column, row, cell.glyph == U'\u2800' ? U' ' : cell.glyph);
        chafa_canvas_set_colors_at(canvas, column, row, static_cast<gint>(VgaColour(cell.colour)),
                                   0x000000);
      }
  }
  GString* printed = chafa_canvas_print(canvas, chafa->term_info);
  std::string_view body(printed->str, printed->len);

  if (pixel_mode) {
    if (target.mode == PictureMode::kKitty) out += PicturePainter::Remove(PictureMode::kKitty);
    out += CursorTo(layout.row, layout.column);
    out += body;
  } else {
    // One row of cells per line; each is placed by itself, so nothing
    // depends on how the terminal treats a line feed.
    int row = 0;
    size_t start = 0;
    while (start <= body.size() && row < layout.height_cells) {
      size_t end = body.find('\n', start);
      if (end == std::string_view::npos) end = body.size();
      out += CursorTo(layout.row + row, layout.column);
      out += body.substr(start, end - start);
      start = end + 1;
      ++row;
    }
  }
  out += "\x1b[0m";
  g_string_free(printed, TRUE);
  chafa_canvas_unref(canvas);
  chafa_canvas_config_unref(config);
  return out;
}

}  // namespace

}  // namespace korvelan::term

extern "C" __attribute__((visibility("default"))) const korvelan::term::ChafaModule*
korvelan_chafa_module(int version) {
  using namespace korvelan::term;
  static const ChafaModule table{&NewChafaPainter, &FreeChafaPainter, &RenderWithChafa};
  return version == kChafaModuleVersion ? &table : nullptr;
}

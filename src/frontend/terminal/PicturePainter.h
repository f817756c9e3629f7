#pragma once
// Draws the graphics screen (the 640 x 480 framebuffer) on the terminal with
// libchafa: as a sixel or kitty image where the terminal shows them, as
// Unicode mosaics (braille dots, 2 x 4 per cell, in the picture's colours)
// elsewhere. Gives the bytes to send, positioning included; the caller
// writes them in one burst.

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/terminal/PictureLayout.h"

namespace korvelan::term {

enum class PictureMode : uint8_t { kSymbols, kSixel, kKitty };

struct PictureTarget {
  PictureMode mode = PictureMode::kSymbols;
  int colours = 256;  // the terminal's colours, for mosaics
  int cell_width_px = 8;
  int cell_height_px = 16;
};

class PicturePainter {
 public:
  PicturePainter();
  ~PicturePainter();
  PicturePainter(const PicturePainter&) = delete;
  PicturePainter& operator=(const PicturePainter&) = delete;

  // The bytes that draw `pixels` (palette indices, `width` x `height`) into
  // the cells of `layout`, 0-based. `clear_first` erases the whole terminal
  // to black before (when the picture appears or the terminal was resized).
  // A mosaic shows a cell without dots as a blank.
  std::string Render(const std::vector<uint8_t>& pixels, int width, int height,
                     const PictureLayout& layout, const PictureTarget& target, bool clear_first);

  // What removes the picture before the text screen is drawn again (kitty
  // keeps its images over the text otherwise).
  static std::string Remove(PictureMode mode);

 private:
  struct Chafa;
  Chafa* chafa_;
};

// The picture mode a terminal calls for, from its environment variables
// (TERM, TERM_PROGRAM, KITTY_WINDOW_ID, TMUX, KORVELAN_GRAPHICS) and
// whether it answered that it shows sixels. KORVELAN_GRAPHICS = mosaic (or
// symbols), sixel or kitty chooses by hand. Inside tmux only what tmux itself answers
// counts: it does not pass kitty images through.
struct TerminalNames {
  const char* term = nullptr;
  const char* term_program = nullptr;
  const char* kitty_window = nullptr;
  const char* tmux = nullptr;
  const char* forced = nullptr;
};
PictureMode ChoosePictureMode(const TerminalNames& names, bool answered_sixel);

}  // namespace korvelan::term

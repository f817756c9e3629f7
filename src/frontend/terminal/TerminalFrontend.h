#pragma once
// frontend/terminal/: the default front-end, in the terminal (the diffed
// painter of the text cells, the key and mouse decoder, libchafa pictures,
// signals; ncursesw sets the terminal up).
//
// The terminal front-end: the virtual PC shown in the terminal the program
// was started in. ncursesw only sets the terminal up and gives it back
// (terminfo, raw modes, colours, size) and writes the too-small notice; our
// own painter (TextPainter.h) sends the 80 x 25 text cells that changed since
// the last painting, our own decoder reads the keys and the xterm mouse from
// standard input, libchafa draws the graphics screen with its strings printed
// over it as text (TextLayer.h). Created once by main, which calls Shutdown on
// every way out; signals are handled here (see Signals.h).

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "frontend/terminal/KeyDecoder.h"
#include "frontend/terminal/PictureLayout.h"
#include "frontend/terminal/PicturePainter.h"
#include "frontend/terminal/TextLayer.h"
#include "frontend/terminal/TextPainter.h"
#include "platform/Frontend.h"

namespace korvelan {

class TerminalFrontend : public Frontend {
 public:
  // The front-end on the process's terminal, or nullptr with a French
  // message in `error_fr` when standard input or output is not a terminal or
  // the terminal cannot be set up.
  static std::unique_ptr<TerminalFrontend> Create(std::string& error_fr);
  ~TerminalFrontend() override;

  void Pump(Machine& machine, uint64_t idle_polls) override;
  void Delay(Machine& machine, int ms) override;
  uint64_t NowMs() const override;
  void Bell() override;
  void Tone(int) override {}  // no speaker: tones are not bells
  bool MousePresent() const override { return mouse_enabled_; }
  void Present(Machine& machine) override;
  void Shutdown() override;

 private:
  TerminalFrontend() = default;
  bool Start(std::string& error_fr);
  void WriteRaw(std::string_view bytes);
  void Service(Machine& machine);
  void CollectInput(Machine& machine, int wait_ms);
  void Deliver(Machine& machine, const term::InputEvent& event);
  void FeedKeyboard(Machine& machine);
  void FeedMouse(Machine& machine);
  void PresentScreen(Machine& machine);
  void DrawPicture(Machine& machine);
  void HandleResize();
  void ShowSizeNotice();
  void WaitUntilBigEnough(Machine& machine);
  void RequestTextSize();

  bool started_ = false;
  bool shut_down_ = false;
  bool input_lost_ = false;
  void* screen_ = nullptr;  // ncurses' SCREEN
  uint64_t start_ns_ = 0;
  int columns_ = 0;
  int rows_ = 0;
  bool too_small_ = false;
  int text_origin_row_ = 0;  // where the 80 x 25 cells start (0-based)
  int text_origin_column_ = 0;
  bool mouse_enabled_ = false;
  bool xterm_like_ = false;        // Alt as Esc prefix was asked for
  bool cursor_styles_ = false;     // the cursor shape is set with DECSCUSR
  bool alternate_screen_ = false;  // the program's screen is left with rmcup
  std::string reset_sequence_;
  std::unique_ptr<term::TextPainter> text_painter_;

  term::InputDecoder decoder_;
  uint64_t last_byte_ms_ = 0;
  // Keys waiting for room in the BIOS buffer, as its bytes.
  std::deque<uint8_t> keys_;
  // Mouse reports waiting until the program has seen the previous change.
  std::deque<term::InputEvent> mouse_events_;
  int mouse_buttons_ = 0;
  bool mouse_reported_ = false;  // the terminal sent a mouse report in this run

  term::PicturePainter picture_painter_;
  term::PictureTarget picture_target_;
  term::TerminalNames names_;
  bool answered_sixel_ = false;
  bool in_graphics_ = false;
  bool picture_dirty_ = false;
  bool clear_before_picture_ = false;
  uint64_t picture_generation_ = 0;
  uint64_t last_picture_ms_ = 0;
  term::PictureLayout picture_layout_;
  std::vector<term::PlacedText> shown_texts_;  // the text layer as last printed
};

}  // namespace korvelan

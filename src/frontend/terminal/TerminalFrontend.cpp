#include "frontend/terminal/TerminalFrontend.h"

#include <curses.h>
#include <errno.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>

#include "frontend/terminal/Signals.h"
#include "platform/Machine.h"

namespace korvelan {

namespace {

constexpr int kInputFd = 0;
constexpr int kOutputFd = 1;
constexpr int kNeededColumns = 80;
constexpr int kNeededRows = 25;
// How long a lone Esc waits for the rest of a sequence.
constexpr uint64_t kEscapeWaitMs = 25;
// Polls in a row without input after which a poll may sleep, and how long.
constexpr uint64_t kIdlePollsBeforeSleep = 10;
constexpr int kIdleSleepMs = 40;  // input ends the wait at once
// The graphics screen is drawn again at most this often.
constexpr uint64_t kPictureIntervalMs = 50;
constexpr size_t kMaxQueuedKeys = 4096;
constexpr size_t kMaxQueuedMouse = 256;

// Mouse reporting: any motion (1003) with SGR coordinates (1006); 1000 and
// 1002 first for terminals that only know those.
constexpr std::string_view kMouseOn = "\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1006h";
constexpr std::string_view kMouseOff = "\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l";
// xterm: Alt sends an Esc prefix (saved first, restored at the end).
constexpr std::string_view kMetaEscapeOn = "\x1b[?1036s\x1b[?1036h";
constexpr std::string_view kMetaEscapeOff = "\x1b[?1036r";
constexpr std::string_view kClearScreen = "\x1b[0m\x1b[H\x1b[2J";

uint64_t MonotonicNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}

bool Contains(const char* s, std::string_view part) {
  return s && std::string_view(s).find(part) != std::string_view::npos;
}

bool LocaleIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

// A terminfo string capability, or empty.
std::string Capability(const char* name) {
  char* value = tigetstr(const_cast<char*>(name));
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  return value;
}

// Terminals that speak xterm's mouse protocol and cursor shapes.
bool XtermLike(const char* term) {
  static constexpr std::string_view kFamilies[] = {
      "xterm", "screen", "tmux",    "rxvt",  "alacritty", "kitty",   "foot",  "wezterm",
      "vte",   "st-",    "konsole", "gnome", "iterm",     "contour", "mlterm"};
  for (std::string_view family : kFamilies)
    if (Contains(term, family)) return true;
  return false;
}

}  // namespace

std::unique_ptr<TerminalFrontend> TerminalFrontend::Create(std::string& error_fr) {
  std::unique_ptr<TerminalFrontend> frontend(new TerminalFrontend());
  if (!frontend->Start(error_fr)) return nullptr;
  return frontend;
}

TerminalFrontend::~TerminalFrontend() {
  Shutdown();
}

bool TerminalFrontend::Start(std::string& error_fr) {
  start_ns_ = MonotonicNs();
  if (!isatty(kInputFd) || !isatty(kOutputFd)) {
    error_fr = "l'entrée et la sortie standard doivent être un terminal.";
    return false;
  }
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0) {
    error_fr = "le type de terminal (variable TERM) n'est pas défini ou ne convient pas.";
    return false;
  }
  // ncursesw draws Unicode only in a UTF-8 locale; only the character
  // classification changes, numbers keep the C conventions.
  std::setlocale(LC_CTYPE, "");
  if (!LocaleIsUtf8()) std::setlocale(LC_CTYPE, "C.UTF-8");

  names_.term = term;
  names_.term_program = std::getenv("TERM_PROGRAM");
  names_.kitty_window = std::getenv("KITTY_WINDOW_ID");
  names_.tmux = std::getenv("TMUX");
  names_.forced = std::getenv("KORVELAN_GRAPHICS");

  term::RememberTerminalModes(kInputFd);
  // Inside tmux a plain "screen" entry hides the 256 colours tmux has.
  SCREEN* screen = nullptr;
  bool in_tmux = names_.tmux && *names_.tmux;
  if (in_tmux && (std::strcmp(term, "screen") == 0 || std::strcmp(term, "tmux") == 0)) {
    for (const char* better : {"tmux-256color", "screen-256color"})
      if ((screen = newterm(better, stdout, stdin)) != nullptr) break;
  }
  if (screen == nullptr) screen = newterm(term, stdout, stdin);
  if (screen == nullptr) {
    error_fr = std::string("le terminal « ") + term + " » est inconnu (terminfo).";
    return false;
  }
  screen_ = screen;
  set_term(screen);
  started_ = true;

  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, FALSE);  // keys are decoded by us, from the raw bytes
  typeahead(-1);          // never cut a screen update short for input
  leaveok(stdscr, FALSE);
  // Ctrl+C, Ctrl+Z and Ctrl+\ are keys like the other control codes: no
  // character typed raises a signal (the program ends through its menu).
  termios modes;
  if (tcgetattr(kInputFd, &modes) == 0) {
    modes.c_lflag &= ~static_cast<tcflag_t>(ISIG);
    tcsetattr(kInputFd, TCSANOW, &modes);
    def_prog_mode();
  }

  int colours = 0;
  if (has_colors() && start_color() == OK) colours = COLORS;
  bool xterm_like = XtermLike(term) || in_tmux;
  xterm_like_ = xterm_like;
  std::string cursor_style;
  if (!Capability("Ss").empty() || xterm_like) cursor_style = "\x1b[%d q";
  cursor_styles_ = !cursor_style.empty();
  text_painter_ = std::make_unique<term::TextPainter>(
      colours, cursor_style, [this](std::string_view bytes) { WriteRaw(bytes); });
  picture_target_.colours = text_painter_->Colours();

  const char* no_mouse = std::getenv("KORVELAN_NO_MOUSE");
  bool mouse_refused = no_mouse && *no_mouse && std::strcmp(no_mouse, "0") != 0;
  mouse_enabled_ = !mouse_refused && (xterm_like || !Capability("kmous").empty());

  reset_sequence_.clear();
  if (mouse_enabled_) reset_sequence_ += kMouseOff;
  if (xterm_like) reset_sequence_ += kMetaEscapeOff;
  if (names_.forced && std::strcmp(names_.forced, "kitty") == 0)
    reset_sequence_ += term::PicturePainter::Remove(term::PictureMode::kKitty);
  if (!cursor_style.empty()) reset_sequence_ += "\x1b[0 q";
  reset_sequence_ += "\x1b[0m\x1b[?25h";
  // Without an alternate screen to leave, the program's screen is cleared:
  // the shell comes back on a clean terminal whatever way the program ended.
  alternate_screen_ = !Capability("rmcup").empty();
  reset_sequence_ += alternate_screen_ ? Capability("rmcup") : std::string(kClearScreen);
  term::InstallSignalHandlers(reset_sequence_);

  erase();
  refresh();
  std::string setup;
  if (mouse_enabled_) setup += kMouseOn;
  if (xterm_like) setup += kMetaEscapeOn;
  // Ask whether the terminal shows sixels (primary device attributes); the
  // answer arrives with the input and is decoded there.
  setup += "\x1b[c";
  WriteRaw(setup);
  HandleResize();
  return true;
}

void TerminalFrontend::WriteRaw(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(kOutputFd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd out{kOutputFd, POLLOUT, 0};
        poll(&out, 1, 100);
        continue;
      }
      return;  // the terminal is gone; nothing to show anything on
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

uint64_t TerminalFrontend::NowMs() const {
  return (MonotonicNs() - start_ns_) / 1000000ull;
}

void TerminalFrontend::Bell() {
  if (started_ && !shut_down_) WriteRaw("\a");
}

void TerminalFrontend::HandleResize() {
  winsize size{};
  if (ioctl(kOutputFd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    resize_term(size.ws_row, size.ws_col);
    if (size.ws_xpixel > 0 && size.ws_ypixel > 0) {
      picture_target_.cell_width_px = std::max(1, size.ws_xpixel / size.ws_col);
      picture_target_.cell_height_px = std::max(1, size.ws_ypixel / size.ws_row);
    }
  }
  columns_ = COLS;
  rows_ = LINES;
  bool was_small = too_small_;
  too_small_ = columns_ < kNeededColumns || rows_ < kNeededRows;
  if (too_small_ && !was_small) RequestTextSize();
  // The text screen in the middle of a larger terminal.
  text_origin_row_ = std::max(rows_ - kNeededRows, 0) / 2;
  text_origin_column_ = std::max(columns_ - kNeededColumns, 0) / 2;
  text_painter_->SetOrigin(text_origin_row_, text_origin_column_);
  text_painter_->Invalidate();
  picture_dirty_ = true;
  clear_before_picture_ = true;
}

void TerminalFrontend::RequestTextSize() {
  // xterm's window operation; terminals that cannot resize ignore it.
  WriteRaw("\x1b[8;25;80t");
}

void TerminalFrontend::ShowSizeNotice() {
  erase();
  char size_line[96];
  std::snprintf(size_line, sizeof size_line, "Taille actuelle : %d colonnes sur %d lignes.",
                columns_, rows_);
  const char* lines[] = {"KORVELAN a besoin d'un terminal d'au moins", "80 colonnes sur 25 lignes.",
                         size_line, "Agrandissez la fenêtre pour continuer."};
  int row = 0;
  for (const char* line : lines) {
    mvaddstr(row, 0, line);
    row = getcury(stdscr) + 1;
    if (row >= rows_) break;
  }
  leaveok(stdscr, TRUE);
  clearok(curscr, TRUE);  // the cells were not drawn through ncurses
  refresh();
  curs_set(0);
}

void TerminalFrontend::WaitUntilBigEnough(Machine& machine) {
  ShowSizeNotice();
  while (too_small_ && !term::ShutdownSignalled() && !input_lost_) {
    pollfd in{kInputFd, POLLIN, 0};
    if (poll(&in, 1, 100) > 0) {
      // Keys typed at the notice are not the program's; answers are kept.
      char buffer[1024];
      ssize_t n = read(kInputFd, buffer, sizeof buffer);
      if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
        input_lost_ = true;
        machine.RequestShutdown();
        break;
      }
      if (n > 0) {
        decoder_.Feed(std::string_view(buffer, static_cast<size_t>(n)));
        term::InputEvent event;
        while (decoder_.Next(event, true))
          if (event.kind != term::InputEvent::Kind::kKey &&
              event.kind != term::InputEvent::Kind::kMouse)
            Deliver(machine, event);
      }
    }
    if (term::TakeResizeSignal()) {
      HandleResize();
      if (too_small_) ShowSizeNotice();
    }
  }
  leaveok(stdscr, FALSE);
  text_painter_->Invalidate();
}

void TerminalFrontend::Service(Machine& machine) {
  term::SetShutdownTarget(&machine);
  if (term::ShutdownSignalled()) machine.RequestShutdown();
  if (term::TakeResizeSignal()) HandleResize();
}

void TerminalFrontend::Pump(Machine& machine, uint64_t idle_polls) {
  if (!started_ || shut_down_) return;
  Service(machine);
  if (too_small_) WaitUntilBigEnough(machine);
  if (machine.ShutdownRequested()) return;
  PresentScreen(machine);
  CollectInput(machine, idle_polls > kIdlePollsBeforeSleep ? kIdleSleepMs : 0);
}

void TerminalFrontend::Delay(Machine& machine, int ms) {
  if (!started_ || shut_down_) return;
  uint64_t deadline = NowMs() + static_cast<uint64_t>(std::max(ms, 0));
  for (;;) {
    Service(machine);
    if (machine.ShutdownRequested()) return;
    uint64_t now = NowMs();
    if (now >= deadline) return;
    if (!too_small_) PresentScreen(machine);
    CollectInput(machine, static_cast<int>(std::min<uint64_t>(deadline - now, kIdleSleepMs)));
  }
}

void TerminalFrontend::Present(Machine& machine) {
  if (!started_ || shut_down_) return;
  Service(machine);
  if (!too_small_) PresentScreen(machine);
  // Keys typed during long work are taken now, as the PC's keyboard
  // interrupt did, so their timing is known (an Esc stays an Esc).
  CollectInput(machine, 0);
}

void TerminalFrontend::CollectInput(Machine& machine, int wait_ms) {
  if (input_lost_) return;
  if (decoder_.HasPending()) {
    // Do not sleep past the moment a lone Esc becomes the Esc key.
    uint64_t due = last_byte_ms_ + kEscapeWaitMs, now = NowMs();
    wait_ms = std::min<int>(wait_ms, due > now ? static_cast<int>(due - now) : 0);
  }
  // Keys already waiting for room in the BIOS buffer: no need to sleep.
  if (!keys_.empty() || !mouse_events_.empty()) wait_ms = std::min(wait_ms, 1);
  pollfd in{kInputFd, POLLIN, 0};
  int ready = poll(&in, 1, wait_ms);
  if (ready > 0) {
    char buffer[4096];
    ssize_t n = read(kInputFd, buffer, sizeof buffer);
    if (n > 0) {
      decoder_.Feed(std::string_view(buffer, static_cast<size_t>(n)));
      last_byte_ms_ = NowMs();
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      // The terminal went away (hang-up without a signal): end in order.
      input_lost_ = true;
      machine.RequestShutdown();
    }
  }
  term::InputEvent event;
  while (decoder_.Next(event)) Deliver(machine, event);
  if (decoder_.HasPending() && NowMs() - last_byte_ms_ >= kEscapeWaitMs)
    while (decoder_.Next(event, true)) Deliver(machine, event);
  FeedKeyboard(machine);
  FeedMouse(machine);
}

void TerminalFrontend::Deliver(Machine& machine, const term::InputEvent& event) {
  using Kind = term::InputEvent::Kind;
  switch (event.kind) {
    case Kind::kKey:
      if (keys_.size() + 2 > kMaxQueuedKeys) break;  // a flood: drop, as the PC beeped
      if (event.extended) keys_.push_back(0);
      keys_.push_back(event.code);
      break;
    case Kind::kMouse:
      if (!mouse_enabled_) break;
      mouse_reported_ = true;
      if (mouse_events_.size() >= kMaxQueuedMouse) {
        // The program does not read the mouse: keep the latest reports.
        mouse_events_.pop_front();
      }
      mouse_events_.push_back(event);
      break;
    case Kind::kDeviceAttributes:
      answered_sixel_ = event.sixel;
      break;
    case Kind::kCellSize:
      if (event.width_px > 0 && event.height_px > 0) {
        picture_target_.cell_width_px = event.width_px;
        picture_target_.cell_height_px = event.height_px;
      }
      break;
    case Kind::kIgnored:
      break;
  }
  (void)machine;
}

void TerminalFrontend::FeedKeyboard(Machine& machine) {
  machine.keyboard().FeedFrom(keys_);
}

void TerminalFrontend::FeedMouse(Machine& machine) {
  Mouse& mouse = machine.mouse();
  while (!mouse_events_.empty()) {
    const term::InputEvent& event = mouse_events_.front();
    int buttons = mouse_buttons_;
    int bit = event.button == 0 ? 1 : event.button == 2 ? 2 : event.button == 1 ? 4 : 0;
    if (event.action == term::MouseAction::kPress) buttons |= bit;
    if (event.action == term::MouseAction::kRelease) buttons = bit ? (buttons & ~bit) : 0;
    if (event.action == term::MouseAction::kMotion && event.button < 0) buttons = 0;
    // A press and its release in one read: the program sees the press
    // before the release is given.
    if (buttons != mouse_buttons_ && !mouse.ObservedSinceChange()) return;
    int x, y;
    if (in_graphics_) {
      // Where the pointer is drawn: on a text of the graph, its characters'
      // pixels (texts may stand a row off the picture under them).
      term::PointerToPixel(picture_layout_, shown_texts_, event.column - 1, event.row - 1,
                           Graph::kWidth, Graph::kHeight, x, y);
      x = x * mouse.SpaceWidth() / Graph::kWidth;
      y = y * mouse.SpaceHeight() / Graph::kHeight;
    } else {
      x = 8 * (std::clamp(event.column - text_origin_column_, 1, kNeededColumns) - 1);
      y = 8 * (std::clamp(event.row - text_origin_row_, 1, kNeededRows) - 1);
    }
    const bool changes_buttons = buttons != mouse_buttons_;
    mouse.HostMove(x, y);
    mouse.HostButtons(buttons);
    mouse_buttons_ = buttons;
    mouse_events_.pop_front();
    // The program sees where a button went down or up before the pointer
    // moves on (a drag's first corner is where it was pressed).
    if (changes_buttons) return;
  }
}

void TerminalFrontend::PresentScreen(Machine& machine) {
  const Graph& graph = machine.graph();
  if (graph.Active()) {
    if (!in_graphics_) {
      in_graphics_ = true;
      picture_dirty_ = true;
      clear_before_picture_ = true;
    }
    if (graph.Generation() != picture_generation_) picture_dirty_ = true;
    if (picture_dirty_ && NowMs() - last_picture_ms_ >= kPictureIntervalMs) DrawPicture(machine);
    return;
  }
  if (in_graphics_) {
    // Back to text: the picture is covered by a full repaint.
    in_graphics_ = false;
    shown_texts_.clear();
    WriteRaw(term::PicturePainter::Remove(picture_target_.mode));
    text_painter_->Invalidate();
  }
  const Mouse& mouse = machine.mouse();
  term::MouseOverlay overlay;
  // The pointer shows once the mouse was used: a keyboard user never has a
  // ▲ over the text.
  overlay.visible = mouse_reported_ && mouse.CursorVisible();
  if (overlay.visible) {
    overlay.row = std::clamp(mouse.Y() / 8, 0, kNeededRows - 1);
    overlay.column = std::clamp(mouse.X() / 8, 0, kNeededColumns - 1);
    overlay.screen_mask = mouse.ScreenMask();
    overlay.cursor_mask = mouse.CursorMask();
  }
  text_painter_->Paint(machine.text(), overlay);
}

void TerminalFrontend::DrawPicture(Machine& machine) {
  const Graph& graph = machine.graph();
  picture_target_.mode = term::ChoosePictureMode(names_, answered_sixel_);
  bool pixel_mode = picture_target_.mode != term::PictureMode::kSymbols;
  // An image that reached the last row could make the terminal scroll.
  int rows = pixel_mode ? std::max(rows_ - 1, 1) : rows_;
  int cell_w = picture_target_.cell_width_px, cell_h = picture_target_.cell_height_px;
  // An image keeps its proportions; the mosaic stands on the cells of the
  // text screen's shape, so that each text of the graph keeps its cell.
  picture_layout_ =
      pixel_mode ? term::FitPicture(columns_, rows, cell_w, cell_h, Graph::kWidth, Graph::kHeight)
                 : term::ScreenShapeLayout(columns_, rows);
  // A mosaic is too coarse to read the program's 8 x 8 text: the strings
  // are printed over it as characters. Sixel and kitty images show it sharp.
  term::TextLayer layer;
  if (!pixel_mode)
    layer = term::PlanTextLayer(graph.Recorder().LiveTextRuns(), graph.Framebuffer(), Graph::kWidth,
                                Graph::kHeight, picture_layout_, columns_, rows_);
  if (clear_before_picture_) shown_texts_.clear();
  std::vector<uint8_t> pixels = graph.Framebuffer();
  term::EraseRuns(layer, pixels, Graph::kWidth, Graph::kHeight);
  std::string bytes =
      picture_painter_.Render(pixels, Graph::kWidth, Graph::kHeight, picture_layout_,
                              picture_target_, clear_before_picture_);
  bytes += term::TextLayerBytes(layer, shown_texts_, picture_layout_);
  shown_texts_ = std::move(layer.texts);
  WriteRaw(bytes);
  picture_generation_ = graph.Generation();
  last_picture_ms_ = NowMs();
  picture_dirty_ = false;
  clear_before_picture_ = false;
}

void TerminalFrontend::Shutdown() {
  if (!started_ || shut_down_) return;
  shut_down_ = true;
  std::string bytes;
  if (mouse_enabled_) bytes += kMouseOff;
  if (in_graphics_) bytes += term::PicturePainter::Remove(picture_target_.mode);
  if (xterm_like_) bytes += kMetaEscapeOff;
  if (cursor_styles_) bytes += "\x1b[0 q";  // the terminal's own cursor again
  bytes += "\x1b[0m\x1b[?25h";              // shown, whatever terminfo knows of it
  WriteRaw(bytes);
  curs_set(1);
  endwin();
  if (!alternate_screen_) WriteRaw(kClearScreen);
  // Mouse reports still on their way must not reach the shell.
  tcflush(kInputFd, TCIFLUSH);
  term::RestoreTerminalModes();
  term::RemoveSignalHandlers();
  if (screen_) {
    delscreen(static_cast<SCREEN*>(screen_));
    screen_ = nullptr;
  }
}

}  // namespace korvelan

// The text painter through a real ncurses screen whose output goes to a
// file: what reaches the terminal, and that an unchanged screen sends nothing.

#include "frontend/terminal/TextPainter.h"

#include <curses.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/Cp437.h"

namespace korvelan::term {
namespace {

// An 80 x 25 ncurses screen of type `term` that writes into a temporary file.
class FileTerminal {
 public:
  explicit FileTerminal(const char* term) {
    // ncursesw sends Unicode only in a UTF-8 locale, as the front-end sets.
    const char* locale = std::setlocale(LC_CTYPE, nullptr);
    saved_locale_ = locale ? locale : "C";
    std::setlocale(LC_CTYPE, "C.UTF-8");
    setenv("LINES", "25", 1);
    setenv("COLUMNS", "80", 1);
    out_ = std::tmpfile();
    in_ = std::fopen("/dev/null", "r");
    screen_ = newterm(term, out_, in_);
    if (screen_ == nullptr) return;
    set_term(screen_);
    if (has_colors()) start_color();
    Take();  // what initialisation sent
  }
  ~FileTerminal() {
    if (screen_) {
      endwin();
      delscreen(screen_);
    }
    if (out_) std::fclose(out_);
    if (in_) std::fclose(in_);
    unsetenv("LINES");
    unsetenv("COLUMNS");
    std::setlocale(LC_CTYPE, saved_locale_.c_str());
  }
  bool ok() const { return screen_ != nullptr; }
  // The bytes sent since the last call.
  std::string Take() {
    std::fflush(out_);
    std::string bytes;
    char buffer[4096];
    ssize_t n;
    while ((n = pread(fileno(out_), buffer, sizeof buffer, offset_)) > 0) {
      bytes.append(buffer, static_cast<size_t>(n));
      offset_ += n;
    }
    return bytes;
  }

 private:
  FILE* out_ = nullptr;
  FILE* in_ = nullptr;
  SCREEN* screen_ = nullptr;
  off_t offset_ = 0;
  std::string saved_locale_;
};

void PutText(TextScreen& screen, int row, int column, std::string_view cp437, uint8_t attr) {
  for (size_t i = 0; i < cp437.size(); ++i)
    screen.Put(row, column + static_cast<int>(i), static_cast<uint8_t>(cp437[i]), attr);
}

bool Has(const std::string& haystack, std::string_view needle) {
  return haystack.find(needle) != std::string::npos;
}

class TextPainterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(terminal_.ok()) << "no xterm-256color terminfo entry";
    for (int column = 0; column < 80; ++column) screen_.Put(0, column, ' ', 0x70);
    PutText(screen_, 0, 4, "FICHIERS", 0x70);
    PutText(screen_, 12, 2, "Flèches é ╔═╗"_cp, 0x1E);
  }
  FileTerminal terminal_{"xterm-256color"};
  TextScreen screen_;
  MouseOverlay no_mouse_;
  // The cursor shape sequences, written beside ncurses' output.
  std::string raw_;
  TextPainter::RawWriter raw_writer_ = [this](std::string_view bytes) { raw_.append(bytes); };
};

TEST_F(TextPainterTest, FirstPaintSendsTheCellsInTheirColours) {
  TextPainter painter(COLORS, "\x1b[%d q", raw_writer_);
  EXPECT_EQ(painter.Colours(), 256);
  EXPECT_TRUE(painter.Paint(screen_, no_mouse_));
  std::string out = terminal_.Take();
  EXPECT_TRUE(Has(out, "FICHIERS"));
  EXPECT_TRUE(Has(out,
                  "Fl\xc3\xa8"
                  "ches \xc3\xa9 \xe2\x95\x94\xe2\x95\x90\xe2\x95\x97"));
  EXPECT_TRUE(Has(out, "38;5;227")) << "yellow of the VGA palette";
  EXPECT_TRUE(Has(out, "48;5;19")) << "blue background";
  EXPECT_TRUE(Has(out, "48;5;248")) << "grey menu bar";
  EXPECT_EQ(raw_, "\x1b[3 q") << "underline cursor shape";
}

TEST_F(TextPainterTest, UnchangedScreenSendsNothing) {
  TextPainter painter(COLORS, "\x1b[%d q", raw_writer_);
  painter.Paint(screen_, no_mouse_);
  terminal_.Take();
  EXPECT_FALSE(painter.Paint(screen_, no_mouse_));
  EXPECT_EQ(terminal_.Take(), "");
  // Rewriting a cell with what it holds changes the generation, not the look.
  screen_.Put(0, 4, 'F', 0x70);
  EXPECT_FALSE(painter.Paint(screen_, no_mouse_));
  EXPECT_EQ(terminal_.Take(), "");
}

TEST_F(TextPainterTest, OneChangedCellSendsLittle) {
  TextPainter painter(COLORS, "\x1b[%d q", raw_writer_);
  painter.Paint(screen_, no_mouse_);
  terminal_.Take();
  screen_.Put(12, 40, 0x82, 0x4F);  // é, white on red
  EXPECT_TRUE(painter.Paint(screen_, no_mouse_));
  std::string out = terminal_.Take();
  EXPECT_TRUE(Has(out, "\xc3\xa9"));
  // Positioning, colours, the character and the return to default colours.
  EXPECT_LT(out.size(), 100u) << "more than one cell was sent: " << testing::PrintToString(out);
  EXPECT_FALSE(Has(out, "FICHIERS"));
}

TEST_F(TextPainterTest, MouseCursorIsAnOverlay) {
  TextPainter painter(COLORS, "\x1b[%d q", raw_writer_);
  painter.Paint(screen_, no_mouse_);
  terminal_.Take();
  auto before = screen_.Memory();
  MouseOverlay mouse{true, 4, 4, 0x0000, 0x0F1E};
  EXPECT_TRUE(painter.Paint(screen_, mouse));
  std::string out = terminal_.Take();
  EXPECT_TRUE(Has(out, "\xe2\x96\xb2")) << "the ▲ of the mouse cursor";
  EXPECT_EQ(screen_.Memory(), before) << "video memory was touched";
  // Moving it puts the cell back and draws it elsewhere.
  mouse.column = 30;
  EXPECT_TRUE(painter.Paint(screen_, mouse));
  out = terminal_.Take();
  EXPECT_TRUE(Has(out, "\xe2\x96\xb2"));
  EXPECT_LT(out.size(), 200u) << "more than two cells: " << testing::PrintToString(out);
}

TEST_F(TextPainterTest, CursorShapeAndInvalidate) {
  TextPainter painter(COLORS, "\x1b[%d q", raw_writer_);
  painter.Paint(screen_, no_mouse_);
  terminal_.Take();
  screen_.SetCursorShape(0, 7);
  EXPECT_TRUE(painter.Paint(screen_, no_mouse_));
  terminal_.Take();
  EXPECT_EQ(raw_, "\x1b[3 q\x1b[1 q");
  // After the graphics screen: everything is sent again.
  painter.Invalidate();
  EXPECT_TRUE(painter.Paint(screen_, no_mouse_));
  std::string out = terminal_.Take();
  EXPECT_TRUE(Has(out, "FICHIERS"));
  EXPECT_TRUE(Has(out, "\xc3\xa9"));
}

// A terminal with 8 colours shows bright colours as bold.
TEST(TextPainterEightColoursTest, BrightIsBold) {
  FileTerminal terminal("xterm");
  ASSERT_TRUE(terminal.ok());
  TextPainter painter(COLORS, "", nullptr);
  EXPECT_EQ(painter.Colours(), 8);
  TextScreen screen;
  PutText(screen, 3, 3, "JAUNE", 0x1E);
  painter.Paint(screen, MouseOverlay{});
  std::string out = terminal.Take();
  EXPECT_TRUE(Has(out, "JAUNE"));
  EXPECT_TRUE(Has(out, "\x1b[1m") || Has(out, ";1m") || Has(out, "[1;")) << "no bold";
  EXPECT_TRUE(Has(out, "33m")) << "no yellow";
  EXPECT_TRUE(Has(out, "44m")) << "no blue background";
}

}  // namespace
}  // namespace korvelan::term

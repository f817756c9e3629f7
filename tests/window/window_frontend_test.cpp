// The window front-end on SDL's dummy video and audio drivers: SDL events
// pushed as a person's keys, clicks and window closes reach the keyboard
// buffer and the mouse driver; the screen reaches the window.

#include "frontend/window/WindowFrontend.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/Machine.h"

namespace korvelan {
namespace {

class WindowFrontendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("KORVELAN_NO_MOUSE");
    std::string error;
    fe_ = WindowFrontend::Create(error);
    ASSERT_NE(fe_, nullptr) << error;
    machine_ = std::make_unique<Machine>(*fe_);
  }
  void TearDown() override {
    machine_.reset();
    fe_.reset();
  }

  // Runs the front-end until every change of the screen has been shown: a
  // frame presented, however long the machine takes to get there. The
  // bound only keeps a broken front-end from hanging the test.
  void ShowChanges() {
    for (int i = 0; i < kMaxWaits; ++i) {
      fe_->Pump(*machine_, 0);  // looks at the screen and the window's events
      if (!fe_->ChangeWaiting()) return;
      fe_->Delay(*machine_, 1);
    }
    ADD_FAILURE() << "a change of the screen was never shown";
  }
  // Runs the front-end until the window has the given area (a resize is an
  // event the window system sends when it likes).
  void WaitForArea(const window::Rect& area) {
    for (int i = 0; i < kMaxWaits && !(fe_->Canvas().Area() == area); ++i) fe_->Delay(*machine_, 1);
  }
  static constexpr int kMaxWaits = 100000;

  void Push(SDL_Event event) {
    event.common.timestamp = SDL_GetTicks();
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
  }
  void KeyDown(SDL_Keycode sym, uint16_t mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.windowID = fe_->Canvas().WindowId();
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    Push(e);
  }
  void KeyUp(SDL_Keycode sym) {
    SDL_Event e{};
    e.type = SDL_KEYUP;
    e.key.windowID = fe_->Canvas().WindowId();
    e.key.keysym.sym = sym;
    Push(e);
  }
  void Text(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = fe_->Canvas().WindowId();
    std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    Push(e);
  }
  // A key that types a character: SDL reports the key, then its text.
  void Type(SDL_Keycode sym, const char* utf8, uint16_t mod = KMOD_NONE) {
    KeyDown(sym, mod);
    Text(utf8);
    KeyUp(sym);
  }
  void WindowEvent(uint8_t what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = fe_->Canvas().WindowId();
    e.window.event = what;
    Push(e);
  }
  void Motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = fe_->Canvas().WindowId();
    e.motion.x = x;
    e.motion.y = y;
    Push(e);
  }
  void Button(bool down, uint8_t button, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = fe_->Canvas().WindowId();
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    Push(e);
  }

  // One poll of the program, then what the keyboard buffer holds.
  std::vector<uint8_t> PumpAndRead() {
    fe_->Pump(*machine_, 0);
    std::vector<uint8_t> bytes;
    while (!machine_->keyboard().Empty()) bytes.push_back(machine_->keyboard().ReadKey());
    return bytes;
  }

  // The colour the window shows at output point (x, y).
  uint32_t WindowPixel(int x, int y) {
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    EXPECT_TRUE(fe_->Canvas().ReadOutput(pixels, w, h)) << SDL_GetError();
    if (x < 0 || y < 0 || x >= w || y >= h) return 0;
    return pixels[static_cast<size_t>(y * w + x)];
  }

  std::unique_ptr<WindowFrontend> fe_;
  std::unique_ptr<Machine> machine_;
};

TEST_F(WindowFrontendTest, KeysAndTextBecomeBiosKeys) {
  KeyDown(SDLK_F1);
  KeyDown(SDLK_RETURN);
  Type(SDLK_e, "é");
  Type(SDLK_a, "a");
  Type(SDLK_a, "A", KMOD_LSHIFT);
  Type(SDLK_f, "f", KMOD_LALT);  // Alt+F: the "f" that follows is no key
  KeyDown(SDLK_TAB, KMOD_LSHIFT);
  Type(SDLK_s, "", KMOD_LCTRL);
  KeyDown(SDLK_ESCAPE);
  Type(SDLK_2, "2");
  const std::vector<uint8_t> expected = {0,    0x3B, 13,   0x82, 'a', 'A', 0,
                                         0x21, 0,    0x0F, 19,   27,  '2'};
  EXPECT_EQ(PumpAndRead(), expected);
}

// Dead keys and input methods give text without a key of their own.
TEST_F(WindowFrontendTest, TextAfterATranslatedKeyIsKeptWhenAnotherKeyCameBetween) {
  KeyDown(SDLK_F2);
  KeyDown(SDLK_u);
  Text("ù");
  const std::vector<uint8_t> expected = {0, 0x3C, 0x97};
  EXPECT_EQ(PumpAndRead(), expected);
}

// The BIOS buffer holds 64 bytes; what does not fit waits, in order.
TEST_F(WindowFrontendTest, KeysWaitForRoomInTheBuffer) {
  std::string typed;
  for (int i = 0; i < 100; ++i) {
    const char c = static_cast<char>('a' + i % 26);
    typed += c;
    const char text[2] = {c, 0};
    Text(text);
  }
  fe_->Pump(*machine_, 0);
  EXPECT_EQ(machine_->keyboard().Waiting(), Keyboard::kCapacity);
  std::string got;
  for (int round = 0; round < 3; ++round)
    for (uint8_t b : PumpAndRead()) got += static_cast<char>(b);
  EXPECT_EQ(got, typed);
}

TEST_F(WindowFrontendTest, CloseIsAltF4ThenASecondCloseEndsInOrder) {
  WindowEvent(SDL_WINDOWEVENT_CLOSE);
  const std::vector<uint8_t> alt_f4 = {0, 0x6B};
  EXPECT_EQ(PumpAndRead(), alt_f4);
  EXPECT_FALSE(machine_->ShutdownRequested());
  WindowEvent(SDL_WINDOWEVENT_CLOSE);
  EXPECT_TRUE(PumpAndRead().empty());
  EXPECT_TRUE(machine_->ShutdownRequested());
}

TEST_F(WindowFrontendTest, QuitFromSdlIsAnOrderlyEnd) {
  SDL_Event e{};
  e.type = SDL_QUIT;
  Push(e);
  fe_->Pump(*machine_, 0);
  EXPECT_TRUE(machine_->ShutdownRequested());
}

TEST_F(WindowFrontendTest, HangUpIsAnOrderlyEnd) {
  struct sigaction now {};
  sigaction(SIGHUP, nullptr, &now);
  if (now.sa_handler == SIG_IGN) GTEST_SKIP() << "started with SIGHUP ignored (nohup)";
  std::raise(SIGHUP);
  fe_->Pump(*machine_, 0);
  EXPECT_TRUE(machine_->ShutdownRequested());
}

TEST_F(WindowFrontendTest, MouseInDriverUnits) {
  // The dummy display opens the window at 640 x 480: the text screen's
  // rows are 19.2 pixels high there.
  ASSERT_EQ(fe_->Canvas().Area(), (window::Rect{0, 0, 640, 480}));
  Mouse& mouse = machine_->mouse();
  ASSERT_TRUE(mouse.Reset());
  Motion(100, 240);  // cell column 12, row 12
  MouseStatus status = mouse.Read();
  EXPECT_EQ(status.x, 96);
  EXPECT_EQ(status.y, 96);

  // A click: the press is seen before the release is given.
  Button(true, SDL_BUTTON_LEFT, 100, 240);
  Button(false, SDL_BUTTON_LEFT, 100, 240);
  EXPECT_EQ(mouse.Read().buttons, 1);
  EXPECT_EQ(mouse.Read().buttons, 0);
  Button(true, SDL_BUTTON_RIGHT, 639, 479);
  status = mouse.Read();
  EXPECT_EQ(status.buttons, 2);
  EXPECT_EQ(status.x, 632);
  EXPECT_EQ(status.y, 192);
  // The middle button was not the PC's.
  Button(true, SDL_BUTTON_MIDDLE, 639, 479);
  EXPECT_EQ(mouse.Read().buttons, 2);
  // Losing the focus lets go of the buttons (their release never comes).
  WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  EXPECT_EQ(mouse.Read().buttons, 0);

  // Graphics mode: pixels of the 640 x 480 screen.
  int driver = bgi::Detect, mode = 0;
  machine_->graph().InitGraph(driver, mode, "");
  mouse.SetScreenSpace(640, 480);
  Motion(123, 456);
  status = mouse.Read();
  EXPECT_EQ(status.x, 123);
  EXPECT_EQ(status.y, 456);
}

TEST_F(WindowFrontendTest, APressIsSeenWhereItWasMadeBeforeTheMovesAfterIt) {
  Mouse& mouse = machine_->mouse();
  ASSERT_TRUE(mouse.Reset());
  // A drag reported in one burst: press, moves, release.
  Button(true, SDL_BUTTON_LEFT, 100, 240);  // cell column 12, row 12
  Motion(300, 240);
  Motion(400, 300);
  Button(false, SDL_BUTTON_LEFT, 400, 300);
  MouseStatus status = mouse.Read();
  EXPECT_EQ(status.buttons, 1);
  EXPECT_EQ(status.x, 96) << "the press, where it was made";
  status = mouse.Read();
  EXPECT_EQ(status.buttons, 1);
  EXPECT_EQ(status.x, 400) << "then the moves (in a row they fold into the last), held";
  status = mouse.Read();
  EXPECT_EQ(status.buttons, 0);
  EXPECT_EQ(status.x, 400);
}

TEST_F(WindowFrontendTest, TheHostPointerShowsOverTheGraphicsScreenOnly) {
  ASSERT_TRUE(machine_->mouse().Reset());
  machine_->mouse().Show();
  ShowChanges();
  // Text mode draws the program's own cursor: the host's pointer is hidden.
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  int driver = bgi::Detect, mode = 0;
  machine_->graph().InitGraph(driver, mode, "");
  ShowChanges();
  // Nothing is drawn for the mouse on the graphics screen: the host's
  // pointer is where the user sees it.
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
  machine_->graph().CloseGraph();
  ShowChanges();
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
}

// Sound set-ups that give no sound: a driver that does not exist, and ALSA
// (when present) asked for a device that does not exist.
TEST(WindowSilenceTest, TheFirstToneWithoutSoundSaysSoOnceInTheTitle) {
  struct Case {
    const char* driver;
    const char* device;  // nullptr: none named
  };
  const Case cases[] = {{"korvelan-no-such-driver", nullptr}, {"alsa", "korvelan_no_such_pcm"}};
  for (const Case& c : cases) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", c.driver, 1);
    if (c.device)
      setenv("AUDIODEV", c.device, 1);
    else
      unsetenv("AUDIODEV");
    std::string error;
    std::unique_ptr<WindowFrontend> fe = WindowFrontend::Create(error);
    ASSERT_NE(fe, nullptr) << error;
    Machine machine(*fe);
    EXPECT_EQ(fe->Canvas().Title(), "KORVELAN") << c.driver;
    fe->Tone(0);  // silence asked for is no tone
    EXPECT_EQ(fe->Canvas().Title(), "KORVELAN") << c.driver;
    fe->Tone(440);
    const std::string told = fe->Canvas().Title();
    EXPECT_NE(told.find("son est coupé"), std::string::npos) << c.driver << ": " << told;
    fe->Canvas().SetTitle("KORVELAN");
    fe->Tone(554);
    EXPECT_EQ(fe->Canvas().Title(), "KORVELAN") << c.driver << ": said once only";
  }
  unsetenv("AUDIODEV");
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}

TEST_F(WindowFrontendTest, NoMouseWhenRefused) {
  machine_.reset();
  fe_.reset();
  setenv("KORVELAN_NO_MOUSE", "1", 1);
  std::string error;
  fe_ = WindowFrontend::Create(error);
  unsetenv("KORVELAN_NO_MOUSE");
  ASSERT_NE(fe_, nullptr) << error;
  machine_ = std::make_unique<Machine>(*fe_);
  EXPECT_FALSE(machine_->mouse().Reset());
}

TEST_F(WindowFrontendTest, ScreenReachesTheWindow) {
  TextScreen& text = machine_->text();
  // A red block of 3 x 3 cells around cell (12, 40); the rest black.
  for (int r = 0; r < TextScreen::kRows; ++r)
    for (int c = 0; c < TextScreen::kColumns; ++c) text.Put(r, c, ' ', 0x07);
  for (int r = 11; r <= 13; ++r)
    for (int c = 39; c <= 41; ++c) text.Put(r, c, 0xDB, 0x04);
  text.SetCursorShape(0x20, 0);
  ShowChanges();
  EXPECT_FALSE(fe_->ShowingGraphics());
  EXPECT_EQ(fe_->Picture()[static_cast<size_t>((12 * 16 + 8) * 640 + 40 * 8 + 4)],
            window::kPcPalette[4]);
  // Cell (12, 40) is at pixels 320..327, 192..207 of the picture, shown
  // 1.2 times as high.
  EXPECT_EQ(WindowPixel(324, 240), window::kPcPalette[4]);
  EXPECT_EQ(WindowPixel(100, 100), window::kPcPalette[0]);

  int driver = bgi::Detect, mode = 0;
  Graph& graph = machine_->graph();
  graph.InitGraph(driver, mode, "");
  graph.SetPixel(320, 240, Graph::kWhite);
  ShowChanges();
  EXPECT_TRUE(fe_->ShowingGraphics());
  EXPECT_EQ(WindowPixel(320, 240), window::kPcPalette[15]);
  EXPECT_EQ(WindowPixel(321, 240), window::kPcPalette[0]);

  // Back to text: the text screen again.
  graph.CloseGraph();
  ShowChanges();
  EXPECT_FALSE(fe_->ShowingGraphics());
  EXPECT_EQ(WindowPixel(324, 240), window::kPcPalette[4]);
}

// In a larger window the picture is enlarged in two steps; a change sends
// and enlarges only its own part again, and the rest stays as it was.
TEST_F(WindowFrontendTest, ChangesInALargerWindow) {
  TextScreen& text = machine_->text();
  for (int r = 10; r <= 14; ++r)
    for (int c = 37; c <= 43; ++c) text.Put(r, c, 0xDB, 0x04);
  text.SetCursorShape(0x20, 0);
  SDL_SetWindowSize(SDL_GetWindowFromID(fe_->Canvas().WindowId()), 1280, 960);
  WaitForArea(window::Rect{0, 0, 1280, 960});
  ShowChanges();
  ASSERT_EQ(fe_->Canvas().Area(), (window::Rect{0, 0, 1280, 960}));
  // Cell (12, 40): source pixels 320..327 x 192..207, twice as wide and
  // 2.4 times as high here.
  EXPECT_EQ(WindowPixel(648, 480), window::kPcPalette[4]);
  text.Put(12, 40, 0xDB, 0x02);
  ShowChanges();
  EXPECT_EQ(WindowPixel(648, 480), window::kPcPalette[2]);
  EXPECT_EQ(WindowPixel(632, 480), window::kPcPalette[4]);  // cell (12, 39)
  EXPECT_EQ(WindowPixel(664, 442), window::kPcPalette[4]);  // cell (11, 41)
  EXPECT_EQ(WindowPixel(100, 100), window::kPcPalette[0]);
}

// Drawing the same thing again (a crosshair at rest, a screen composed
// anew) shows nothing new; a real change is shown once the frame is due.
TEST_F(WindowFrontendTest, OnlyChangesAreShown) {
  TextScreen& text = machine_->text();
  text.SetCursorShape(0x20, 0);  // no blinking cursor
  text.Put(5, 5, ' ', 0x07);
  // The window's own first events (shown, exposed) are drawn for first.
  ShowChanges();
  const uint64_t first = fe_->PicturesShown();
  for (int i = 0; i < 100; ++i) {
    text.Put(5, 5, 'a', 0x07);
    text.Put(5, 5, ' ', 0x07);
    fe_->Pump(*machine_, 0);
  }
  EXPECT_EQ(fe_->PicturesShown(), first);
  text.Put(5, 5, 'b', 0x07);
  ShowChanges();
  EXPECT_EQ(fe_->PicturesShown(), first + 1);

  int driver = bgi::Detect, mode = 0;
  Graph& graph = machine_->graph();
  graph.InitGraph(driver, mode, "");
  ShowChanges();
  const uint64_t graphics_first = fe_->PicturesShown();
  for (int i = 0; i < 100; ++i) {
    graph.Line(0, 10, 639, 10);
    fe_->Delay(*machine_, 1);
  }
  ShowChanges();
  // The line appears once; drawing it again changes no pixel.
  EXPECT_EQ(fe_->PicturesShown(), graphics_first + 1);
}

// Without a display SDL would fall back on a driver that shows nothing: a
// window nobody sees is refused unless that driver is asked for.
TEST(WindowFrontendCreateTest, NoInvisibleWindowWithoutBeingAskedFor) {
  unsetenv("SDL_VIDEODRIVER");
  const char* display = std::getenv("DISPLAY");
  const std::string saved_display = display ? display : "";
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const std::string saved_wayland = wayland ? wayland : "";
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  std::string error;
  std::unique_ptr<WindowFrontend> fe = WindowFrontend::Create(error);
  if (!saved_display.empty()) setenv("DISPLAY", saved_display.c_str(), 1);
  if (!saved_wayland.empty()) setenv("WAYLAND_DISPLAY", saved_wayland.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  if (fe) GTEST_SKIP() << "a display answered all the same (a console with KMS)";
  EXPECT_EQ(error.rfind("impossible d'ouvrir une fenêtre", 0), 0u) << error;
}

TEST(WindowFrontendCreateTest, NoDisplayGivesAFrenchMessage) {
  setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
  std::string error;
  std::unique_ptr<WindowFrontend> fe = WindowFrontend::Create(error);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  EXPECT_EQ(fe, nullptr);
  EXPECT_EQ(error.rfind("impossible d'ouvrir une fenêtre", 0), 0u) << error;
}

}  // namespace
}  // namespace korvelan

// The terminal input decoder: byte sequences of the common terminals in,
// the PC's BIOS keys out.

#include "frontend/terminal/KeyDecoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvelan::term {
namespace {

using Bytes = std::vector<uint8_t>;

// Makes failure messages readable, since most of the tested bytes are control codes. Each byte
// becomes two hex digits and a space, so {0, 0x48} reads "00 48 ".
std::string Hex(const Bytes& bytes) {
  std::string out;
  char buf[8];
  for (uint8_t b : bytes) {
    // The text takes three characters and the terminating NUL, four of the eight bytes of buf.
    std::snprintf(buf, sizeof buf, "%02X ", b);
    out += buf;
  }
  // The trailing space stays: the failure message below puts "expected" straight after this
  // string.
  return out;
}

// The input is a std::string so that it can hold a NUL byte. A plain literal would end there,
// which is why the NUL case is built with a count.
struct KeyCase {
  const char* what;
  std::string input;
  Bytes bios;  // what the keyboard buffer holds afterwards
};

// An ordinary key is one byte; an extended one is two, a 0 and then its scan code, so Up is {0,
// 0x48}. An empty list means that the input must leave no key. Some literals are cut in two, as in
// "\x1b" "f", because a hex escape swallows every hex digit after it: "\x1bf" would be one escape,
// out of range for a char.
const KeyCase kKeyCases[] = {
    // Plain keys.
    {"letter", "a", {'a'}},
    {"Enter", "\r", {13}},
    {"Tab", "\t", {9}},
    {"Backspace as DEL", "\x7f", {8}},
    {"Backspace as BS", "\x08", {8}},
    {"Ctrl+A", "\x01", {1}},
    {"Ctrl+Z", "\x1a", {26}},
    {"NUL has no PC code", std::string(1, '\0'), {}},
    {"lone Esc", "\x1b", {27}},
    {"two Esc", "\x1b\x1b", {27, 27}},
    // Accented letters arrive as UTF-8 and become CP437.
    {"e acute", "\xc3\xa9", {0x82}},
    {"e grave", "\xc3\xa8", {0x8A}},
    {"c cedilla", "\xc3\xa7", {0x87}},
    {"degree", "\xc2\xb0", {0xF8}},
    {"text with accents", "D\xc3\xa9j\xc3\xa0", {'D', 0x82, 'j', 0x85}},
    {"euro sign has no CP437 form", "\xe2\x82\xac", {}},
    {"invalid UTF-8 byte dropped",
     "\xff"
     "a",
     {'a'}},
    // xterm (normal and application cursor keys).
    {"xterm Up", "\x1b[A", {0, 0x48}},
    {"xterm Down", "\x1b[B", {0, 0x50}},
    {"xterm Right", "\x1b[C", {0, 0x4D}},
    {"xterm Left", "\x1b[D", {0, 0x4B}},
    {"xterm app Up", "\x1bOA", {0, 0x48}},
    {"xterm Home", "\x1b[H", {0, 0x47}},
    {"xterm End", "\x1b[F", {0, 0x4F}},
    {"xterm app Home", "\x1bOH", {0, 0x47}},
    {"xterm app End", "\x1bOF", {0, 0x4F}},
    {"xterm F1", "\x1bOP", {0, 0x3B}},
    {"xterm F4", "\x1bOS", {0, 0x3E}},
    {"xterm F5", "\x1b[15~", {0, 0x3F}},
    {"xterm F6", "\x1b[17~", {0, 0x40}},
    {"xterm F9", "\x1b[20~", {0, 0x43}},
    {"xterm F10", "\x1b[21~", {0, 0x44}},
    {"xterm F11", "\x1b[23~", {0, 0x85}},
    {"xterm F12", "\x1b[24~", {0, 0x86}},
    {"Ins", "\x1b[2~", {0, 0x52}},
    {"Del", "\x1b[3~", {0, 0x53}},
    {"PgUp", "\x1b[5~", {0, 0x49}},
    {"PgDn", "\x1b[6~", {0, 0x51}},
    {"Shift+Tab", "\x1b[Z", {0, 0x0F}},
    {"xterm Alt+F4", "\x1b[1;3S", {0, 0x6B}},
    {"xterm Alt+F10", "\x1b[21;3~", {0, 0x71}},
    {"xterm Shift+F1", "\x1b[1;2P", {0, 0x54}},
    {"xterm Ctrl+F5", "\x1b[15;5~", {0, 0x62}},
    {"xterm Ctrl+Left", "\x1b[1;5D", {0, 0x73}},
    {"xterm Ctrl+Right", "\x1b[1;5C", {0, 0x74}},
    {"xterm Ctrl+Home", "\x1b[1;5H", {0, 0x77}},
    {"xterm Ctrl+PgUp", "\x1b[5;5~", {0, 0x84}},
    {"xterm Shift+Up is Up", "\x1b[1;2A", {0, 0x48}},
    {"xterm Meta+F4 is Alt+F4", "\x1b[1;9S", {0, 0x6B}},
    {"xterm modifyOtherKeys Alt+x", "\x1b[27;3;120~", {0, 0x2D}},
    {"fixterms Alt+f", "\x1b[102;3u", {0, 0x21}},
    // Alt as an Esc prefix (xterm with metaSendsEscape, tmux, rxvt, console).
    {"Alt+f",
     "\x1b"
     "f",
     {0, 0x21}},
    {"Alt+F (shifted)",
     "\x1b"
     "F",
     {0, 0x21}},
    {"Alt+x", "\x1bx", {0, 0x2D}},
    {"Alt+1",
     "\x1b"
     "1",
     {0, 0x78}},
    {"Alt+0",
     "\x1b"
     "0",
     {0, 0x81}},
    {"Alt+Enter", "\x1b\r", {0, 0x1C}},
    {"Alt+Backspace", "\x1b\x7f", {0, 0x0E}},
    {"Alt+[ alone", "\x1b[", {0, 0x1A}},
    {"Alt+Shift+O alone", "\x1bO", {0, 0x18}},
    {"Alt with no PC code gives the key", "\x1b!", {'!'}},
    {"Esc then accented letter", "\x1b\xc3\xa9", {27, 0x82}},
    // tmux / screen.
    {"tmux Home", "\x1b[1~", {0, 0x47}},
    {"tmux End", "\x1b[4~", {0, 0x4F}},
    {"tmux F1", "\x1bOP", {0, 0x3B}},
    {"tmux Alt+F4 (xterm-keys)", "\x1b[1;3S", {0, 0x6B}},
    {"tmux Alt+F4 as Esc prefix", "\x1b\x1bOS", {0, 0x6B}},
    // rxvt.
    {"rxvt Home", "\x1b[7~", {0, 0x47}},
    {"rxvt End", "\x1b[8~", {0, 0x4F}},
    {"rxvt F1", "\x1b[11~", {0, 0x3B}},
    {"rxvt F4", "\x1b[14~", {0, 0x3E}},
    {"rxvt Alt+F4", "\x1b\x1b[14~", {0, 0x6B}},
    {"rxvt Alt+Up", "\x1b\x1b[A", {0, 0x98}},
    {"rxvt Shift+F3", "\x1b[25~", {0, 0x56}},
    {"rxvt Shift+F10", "\x1b[34~", {0, 0x5D}},
    {"rxvt Ctrl+Left", "\x1bOd", {0, 0x73}},
    {"rxvt Shift+Up", "\x1b[a", {0, 0x48}},
    {"rxvt Ctrl+Del", "\x1b[3^", {0, 0x93}},
    // Linux console.
    {"console F1", "\x1b[[A", {0, 0x3B}},
    {"console F5", "\x1b[[E", {0, 0x3F}},
    {"console Home", "\x1b[1~", {0, 0x47}},
    // Keypad in application mode.
    {"keypad Enter", "\x1bOM", {13}},
    {"keypad 7", "\x1bOw", {'7'}},
    {"keypad plus", "\x1bOk", {'+'}},
    // Sequences that are not keys leave nothing.
    {"bracketed paste marks", "\x1b[200~ab\x1b[201~", {'a', 'b'}},
    {"unknown CSI", "\x1b[99x", {}},
    {"focus in", "\x1b[I", {}},
    {"device attributes answer", "\x1b[?62;4;22c", {}},
    {"cell size answer", "\x1b[6;16;8t", {}},
    {"mouse report", "\x1b[<0;20;1M", {}},
    {"wheel report", "\x1b[<64;5;5M", {}},
    {"cut sequence then a key", "\x1b[1;\x1b[A", {0, 0x48}},
    // Several keys in one read.
    {"keys in a row", "ab\x1b[Ac\x1bOP", {'a', 'b', 0, 0x48, 'c', 0, 0x3B}},
};

TEST(KeyDecoderTest, SequencesGiveTheBiosKeys) {
  for (const KeyCase& c : kKeyCases) {
    // The whole input is taken as final here: a lone Esc gives 27 and ESC [ gives Alt+[, though
    // the same bytes count as incomplete in the next test.
    Bytes got = DecodeKeysForTest(c.input);
    EXPECT_EQ(got, c.bios) << c.what << ": got " << Hex(got) << "expected " << Hex(c.bios);
  }
}

// Every proper prefix of a sequence waits for more bytes, never guesses.
TEST(KeyDecoderTest, IncompleteSequencesNeedMoreBytes) {
  // Besides cut CSI sequences, these hold an X10 mouse report with two of its three data bytes
  // (ESC [ M, a space, an exclamation mark) and UTF-8 characters that lack their last byte: C3
  // needs one more, E2 82 also one.
  const std::string kSequences[] = {"\x1b",       "\x1b[",    "\x1b[1;3",  "\x1bO",
                                    "\x1b[15",    "\x1b\x1b", "\x1b\x1b[", "\x1b\x1b[1",
                                    "\x1b[<0;20", "\x1b[M",   "\x1b[M !",  "\xc3",
                                    "\xe2\x82",   "\x1b[[",   "\x1b[?62;4"};
  for (const std::string& s : kSequences) {
    InputEvent event;
    size_t consumed = 99;
    // The false says that more bytes may still come. With it even a lone Esc has to wait, since it
    // could start any of the longer sequences.
    EXPECT_EQ(DecodeInput(s, false, event, consumed), DecodeStatus::kNeedMore)
        << "prefix of " << s.size() << " bytes starting " << Hex(Bytes(s.begin(), s.end()));
  }
}

// A key arriving in pieces gives the same key once complete.
TEST(KeyDecoderTest, SplitSequenceIsJoined) {
  InputDecoder decoder;
  InputEvent event;
  // The pieces add up to ESC [ 1 ; 3 S, the xterm Alt+F4 of the table. The cuts fall inside the
  // parameters, so the decoder has to keep the unfinished bytes from one Feed to the next.
  decoder.Feed("\x1b[1");
  EXPECT_FALSE(decoder.Next(event));
  decoder.Feed(";3");
  EXPECT_FALSE(decoder.Next(event));
  decoder.Feed("S");
  ASSERT_TRUE(decoder.Next(event));
  EXPECT_EQ(event.kind, InputEvent::Kind::kKey);
  EXPECT_TRUE(event.extended);
  EXPECT_EQ(event.code, 0x6B);
  // The final S must be used up with the rest, or it would come out later as a typed letter.
  EXPECT_FALSE(decoder.HasPending());
}

// A lone Esc is held until the caller says nothing more is coming.
TEST(KeyDecoderTest, LoneEscWaitsForTheTimeout) {
  InputDecoder decoder;
  InputEvent event;
  decoder.Feed("\x1b");
  EXPECT_FALSE(decoder.Next(event));
  // Tells an Esc that is held from one that was dropped: Next returns false in both cases.
  EXPECT_TRUE(decoder.HasPending());
  ASSERT_TRUE(decoder.Next(event, true));
  EXPECT_EQ(event.code, 27);
  // The code alone is not enough, as an extended key could carry 27 as its scan code.
  EXPECT_FALSE(event.extended);
}

// Columns and rows count from 1, as the terminal sends them. A button of -1 means that the report
// names none.
struct MouseCase {
  const char* what;
  std::string input;
  int column, row;
  MouseAction action;
  int button;
};

// In the first SGR number the low two bits are the button, with 3 for none; 16 adds Ctrl and 32
// marks motion. So 35 = 32 + 3 is motion without a button, and 16 is a left press with Ctrl. A
// final m instead of M is a release. X10 adds 32 to each value, so column 7 travels as byte 39;
// its release sends button code 3, which doesn't say which button went up, hence -1.
const MouseCase kMouseCases[] = {
    {"SGR left press", "\x1b[<0;20;1M", 20, 1, MouseAction::kPress, 0},
    {"SGR left release", "\x1b[<0;20;1m", 20, 1, MouseAction::kRelease, 0},
    {"SGR right press", "\x1b[<2;80;25M", 80, 25, MouseAction::kPress, 2},
    {"SGR middle press", "\x1b[<1;3;4M", 3, 4, MouseAction::kPress, 1},
    {"SGR motion, no button", "\x1b[<35;10;12M", 10, 12, MouseAction::kMotion, -1},
    {"SGR drag with left", "\x1b[<32;11;12M", 11, 12, MouseAction::kMotion, 0},
    {"SGR press with Ctrl", "\x1b[<16;5;6M", 5, 6, MouseAction::kPress, 0},
    {"SGR large cell", "\x1b[<0;300;120M", 300, 120, MouseAction::kPress, 0},
    {"X10 left press", std::string("\x1b[M") + char(32) + char(32 + 7) + char(32 + 3), 7, 3,
     MouseAction::kPress, 0},
    {"X10 release", std::string("\x1b[M") + char(32 + 3) + char(32 + 7) + char(32 + 3), 7, 3,
     MouseAction::kRelease, -1},
};

TEST(KeyDecoderTest, MouseReports) {
  for (const MouseCase& c : kMouseCases) {
    InputEvent event;
    size_t consumed = 0;
    // Stops the test at the first report that gives no event, because the fields checked below
    // would then mean nothing.
    ASSERT_EQ(DecodeInput(c.input, false, event, consumed), DecodeStatus::kEvent) << c.what;
    // Bytes left over from a report would be decoded next as if they had been typed.
    EXPECT_EQ(consumed, c.input.size()) << c.what;
    ASSERT_EQ(event.kind, InputEvent::Kind::kMouse) << c.what;
    EXPECT_EQ(event.column, c.column) << c.what;
    EXPECT_EQ(event.row, c.row) << c.what;
    EXPECT_EQ(event.action, c.action) << c.what;
    EXPECT_EQ(event.button, c.button) << c.what;
  }
}

// These answers leave no key in the table above, but they are events of their own that carry what
// the terminal can do.
TEST(KeyDecoderTest, TerminalAnswers) {
  InputEvent event;
  size_t consumed = 0;
  // Attribute 4 in the list announces sixel graphics. It stands between other numbers here, so the
  // whole list has to be searched.
  ASSERT_EQ(DecodeInput("\x1b[?62;4;6;22c", false, event, consumed), DecodeStatus::kEvent);
  EXPECT_EQ(event.kind, InputEvent::Kind::kDeviceAttributes);
  EXPECT_TRUE(event.sixel);
  ASSERT_EQ(DecodeInput("\x1b[?1;2c", false, event, consumed), DecodeStatus::kEvent);
  EXPECT_EQ(event.kind, InputEvent::Kind::kDeviceAttributes);
  // The same event object still holds true from the answer before, so this also checks that the
  // flag is set anew each time.
  EXPECT_FALSE(event.sixel);
  // The height comes before the width in this answer. The two differ, 17 and 9, so swapping them
  // would fail.
  ASSERT_EQ(DecodeInput("\x1b[6;17;9t", false, event, consumed), DecodeStatus::kEvent);
  EXPECT_EQ(event.kind, InputEvent::Kind::kCellSize);
  EXPECT_EQ(event.height_px, 17);
  EXPECT_EQ(event.width_px, 9);
}

// Arbitrary bytes never stall the decoder nor read past the buffer.
TEST(KeyDecoderTest, AnyBytesAreConsumed) {
  std::string noise;
  // A fixed seed gives the same bytes on each run, so a failure can be repeated.
  uint32_t seed = 12345;
  for (int k = 0; k < 20000; ++k) {
    // The arithmetic is unsigned and wraps at 32 bits, which is well defined. The bytes are taken
    // from higher bits because the low bits of such a generator repeat after a short cycle.
    seed = seed * 1103515245u + 12345u;
    uint8_t b = static_cast<uint8_t>(seed >> 16);
    // Lean on the bytes that start and shape sequences.
    static const char kShaping[] = "\x1b[O;<~0123M\xc3\xe2";
    // About one byte in three comes from kShaping. The minus 1 leaves out the literal's
    // terminating NUL, so the index runs from 0 to 12.
    noise.push_back((seed >> 8) % 3 == 0 ? kShaping[b % (sizeof kShaping - 1)] : char(b));
  }
  InputDecoder decoder;
  decoder.Feed(noise);
  InputEvent event;
  size_t events = 0;
  while (decoder.Next(event, true)) ++events;
  // The loop passes true, so even a sequence cut off by the end of the noise must be resolved or
  // dropped, not held.
  EXPECT_FALSE(decoder.HasPending());
  // Guards against a decoder that empties its buffer by throwing everything away.
  EXPECT_GT(events, 0u);
}

}  // namespace
}  // namespace korvelan::term

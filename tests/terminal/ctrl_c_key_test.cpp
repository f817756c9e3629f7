// Ctrl+C reaches the program as the key it was on the PC (code 3), one byte
// one key. (That the terminal sends the byte at all rather than a signal is
// for the e2e script, which types it in a real terminal.)

#include <gtest/gtest.h>

#include <string>

#include "frontend/terminal/KeyDecoder.h"

namespace korvelan::term {
namespace {

TEST(CtrlCKey, DecodesAsCode3) {
  struct Case {
    const char* what;
    std::string bytes;
    uint8_t code;
    bool extended;
  };
  const Case cases[] = {
      {"Ctrl+C", "\x03", 3, false},
      {"Ctrl+C then a letter", std::string("\x03") + "a", 3, false},
      {"Ctrl+C twice", "\x03\x03", 3, false},
  };
  for (const Case& c : cases) {
    InputEvent event;
    size_t consumed = 0;
    ASSERT_EQ(DecodeInput(c.bytes, true, event, consumed), DecodeStatus::kEvent) << c.what;
    EXPECT_EQ(event.kind, InputEvent::Kind::kKey) << c.what;
    EXPECT_EQ(event.code, c.code) << c.what;
    EXPECT_EQ(event.extended, c.extended) << c.what;
    EXPECT_EQ(consumed, 1u) << c.what;
  }
}

}  // namespace
}  // namespace korvelan::term

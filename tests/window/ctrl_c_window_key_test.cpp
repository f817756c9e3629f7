// In the window Ctrl+C is a key press, never a signal: it must give the PC's
// code 3 with either Ctrl key, as the terminal does.

#include <gtest/gtest.h>

#include "frontend/window/SdlKeys.h"

namespace korvelan::window {
namespace {

TEST(CtrlCWindowKey, EitherCtrlGivesCode3) {
  for (uint16_t mod : {uint16_t{KMOD_LCTRL}, uint16_t{KMOD_RCTRL},
                       static_cast<uint16_t>(KMOD_LCTRL | KMOD_NUM | KMOD_CAPS)}) {
    const BiosKey key = BiosKeyOfKeyDown(SDLK_c, mod);
    EXPECT_EQ(key.kind, BiosKey::Kind::kChar) << mod;
    EXPECT_EQ(key.code, 3) << mod;
  }
}

}  // namespace
}  // namespace korvelan::window

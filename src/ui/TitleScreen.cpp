/*
 * Draws the start-up title at fixed 1-based positions on a cleared screen and returns at once,
 * without waiting for a key.
 */
#include "ui/TitleScreen.h"

#include "platform/Cp437.h"
#include "platform/Machine.h"

namespace korvelan {

const std::array<std::string_view, 4> kTitleBanner = {
    " ██  ▄█▀ ▄█▀▀▀█▄ ██▀▀▀█▄ ██   ██ ██▀▀▀▀▀ ██       ▄█▀█▄  ██▄  ██"_cp,
    " ██▄█▀   ██   ██ ██▄▄▄█▀ ██   ██ ██▄▄▄▄  ██      ██   ██ ██▀█▄██"_cp,
    " ██▀█▄   ██   ██ ██▀█▄    ██ ██  ██      ██      ██▀▀▀██ ██  ▀██"_cp,
    " ██  ▀█▄ ▀█▄▄▄█▀ ██  ▀█▄   ▀█▀   ██▄▄▄▄▄ ██▄▄▄▄▄ ██   ██ ██   ██"_cp,
};

namespace {

// The rows begin with a blank, so the letters span columns 9 to 71, exactly the width of the
// 63-character subtitle written from column 9.
constexpr int kBannerColumn = 8;
constexpr int kBannerRow = 8;
constexpr std::string_view kVersionText = "V E R S I O N   8 . 7 1";
constexpr std::string_view kSubtitle =
    "APPROXIMATION D'UNE FONCTION PAR LA METHODE DES MOINDRES CARRES";

}  // namespace

void TitleScreen() {
  Crt& out = crt();
  out.ClrScr();
  for (size_t i = 0; i < kTitleBanner.size(); ++i) {
    out.GotoXY(kBannerColumn, kBannerRow + static_cast<int>(i));
    out.WriteLn(kTitleBanner[i]);
  }
  // The banner ends on row 11, which leaves row 12 blank.
  out.GotoXY(28, 13);
  out.WriteLn(kVersionText);
  out.GotoXY(9, 15);
  out.WriteLn(kSubtitle);
}

}  // namespace korvelan

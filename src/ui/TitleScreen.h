#pragma once
// The title screen shown while the program starts.

#include <array>
#include <string_view>

namespace korvelan {

// The four rows of 64 characters that spell KORVELAN in block letters.
extern const std::array<std::string_view, 4> kTitleBanner;

// Clears the screen and writes the banner, the version and the subtitle.
// Start-up keeps it on screen during its pause.
void TitleScreen();

}  // namespace korvelan

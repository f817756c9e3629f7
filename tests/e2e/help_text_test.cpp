// korvelan --help, as the user reads it: French with its accents, and every
// environment variable the program listens to.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace korvelan {
namespace {

std::string HelpText() {
  std::string out;
  FILE* pipe = popen(KORVELAN_BINARY " --help", "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  EXPECT_EQ(pclose(pipe), 0);
  return out;
}

TEST(HelpText, NamesEveryVariableInFrench) {
  const std::string help = HelpText();
  for (const char* part :
       {"KORVELAN_DRIVE_A .. KORVELAN_DRIVE_E", "KORVELAN_DRIVE_C", "KORVELAN_PRINTER",
        "KORVELAN.PRN", "KORVELAN_GRAPHICS", "mosaic", "sixel", "kitty", "KORVELAN_NO_MOUSE",
        "--window", "/s", "fenêtre", "par défaut", "dès le départ", "intégrales"})
    EXPECT_NE(help.find(part), std::string::npos) << part << " is missing from:\n" << help;
  for (const char* unaccented : {"defaut", "fenetre", "integrales"})
    EXPECT_EQ(help.find(unaccented), std::string::npos) << unaccented;
}

}  // namespace
}  // namespace korvelan

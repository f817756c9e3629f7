// korvelan --help, as the user reads it: French with its accents, and every
// environment variable the program listens to; the help file shipped with
// the program, as its viewer shows it page by page.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "frontend/headless/Headless.h"
#include "shell/ProgramState.h"
#include "ui/HelpViewer.h"
#include "ui/Input.h"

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
        "--window", "/s", "fenêtre", "par défaut", "dès le départ", "intégrales",
        "Ctrl+C est une touche", "TERM, HUP et INT", "128 +", "Un seul KORVELAN"})
    EXPECT_NE(help.find(part), std::string::npos) << part << " is missing from:\n" << help;
  for (const char* unaccented : {"defaut", "fenetre", "integrales"})
    EXPECT_EQ(help.find(unaccented), std::string::npos) << unaccented;
}

// The screens of the help viewer on the shipped help file: with k keys the
// viewer shows page k + 1 and waits there.
std::vector<std::string> HelpPages() {
  std::vector<std::string> pages;
  HeadlessPc pc;
  ResetProgramState();
  std::filesystem::copy_file(std::string(KORVELAN_SOURCE_DATA_DIR) + "/KORVELAN.AID",
                             pc.HostFile("KORVELAN.AID"));
  for (int keys = 0; keys < 60; ++keys) {
    for (int k = 0; k < keys; ++k) pc.fe().Type("x");
    if (RunScript([] { HelpViewer(); })) break;  // the keys went past the last page
    std::string page;
    for (int row = 1; row <= 25; ++row) page += ScreenLine(textScreen(), row) + "\n";
    pages.push_back(page);
  }
  return pages;
}

TEST(HelpFile, TheViewerShowsThePagesOfTheStatisticsAndOfTheBatchMode) {
  const std::vector<std::string> pages = HelpPages();
  ASSERT_GT(pages.size(), 20u);
  struct Case {
    const char* title;                  // the first line of the page
    std::vector<const char*> mentions;  // what the page must tell
  };
  const Case cases[] = {
      {"LES STATISTIQUES DE L'AJUSTEMENT (touche F2)",
       {"F2 : statistiques", "écart-type", "Corrélations", "Chi² réduit", "R²", "Σy²"}},
      {"LE MODE COMMANDE (sans écran)",
       {"korvelan fit", "korvelan eval", "korvelan plot", "--method", "UTF-8",
        "korvelan fit --help", "FONC-DE.F"}},
  };
  for (const Case& c : cases) {
    const std::string first_line = std::string(c.title) + "\n";
    const std::string* found = nullptr;
    for (const std::string& page : pages)
      if (page.rfind(first_line, 0) == 0) found = &page;
    ASSERT_NE(found, nullptr) << c.title << " is not the first line of a page";
    for (const char* mention : c.mentions)
      EXPECT_NE(found->find(mention), std::string::npos) << c.title << ": " << mention;
    EXPECT_NE(found->find("Taper une touche"), std::string::npos) << c.title;
  }
  // The last page still ends the guide.
  EXPECT_NE(pages.back().find("Bon travail avec KORVELAN !"), std::string::npos);
}

}  // namespace
}  // namespace korvelan

// The names typed in every save dialog (points, coefficients, function,
// application) go through the rule of DOS for new files: a name too long is
// cut to 8.3 and the file is one the selector lists; a name DOS refuses
// saves nothing and says "nom de fichier incorrect".

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "editors/ApplicationFile.h"
#include "editors/CoefficientFile.h"
#include "editors/FunctionFile.h"
#include "editors/PointFile.h"
#include "formula/Compiler.h"
#include "frontend/headless/Headless.h"
#include "platform/Machine.h"
#include "state/AppState.h"

namespace korvelan {
namespace {

struct SaveDialog {
  const char* name;
  std::function<void()> save;  // the whole save: the selector, then the file
  const char* extension;
};

const SaveDialog kSaveDialogs[] = {
    {"points", SavePointFile, ".DAT"},
    {"coefficients", SaveCoefficientFile, ".COE"},
    {"function", SaveFunctionFile, ".FON"},
    {"application", SaveApplicationFile, ".GEN"},
};

class SaveDialogNameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAppState();
    AppState& app = App();
    app.DefaultDrive = 'C';
    app.PointCount = 2;
    app.PointX[1] = 1;
    app.PointY[1] = 2;
    app.PointX[2] = 3;
    app.PointY[2] = 5;
    app.FormulaText = "A*X+B";
    int16_t error = 0;
    CompileFunction(app.FormulaText, app.CoefficientCount, error);
    ASSERT_EQ(error, 0);
    app.FunctionMissing = app.CoefficientsMissing = app.PointsMissing = 0;
  }
  void TearDown() override { ResetAppState(); }

  // Every host entry of C:'s root, hidden ones included.
  std::set<std::string> HostEntries() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(pc.dir()))
      names.insert(entry.path().filename().string());
    return names;
  }
  // The names a search of C:'s root shows.
  std::set<std::string> Listed() {
    std::set<std::string> names;
    SearchRec rec;
    for (uint16_t error = dosFs().FindFirst("C:\\*.*", dos_attr::kArchive, rec); error == 0;
         error = dosFs().FindNext(rec))
      names.insert(rec.name);
    return names;
  }
  // Types `name` in the dialog and saves; `answer` also answers a message.
  void SaveAs(const SaveDialog& d, const std::string& name, bool answer) {
    pc.fe().Type(name).Key("Enter");
    if (answer) pc.fe().Key("Enter");
    EXPECT_TRUE(RunScript(d.save)) << d.name << ", " << name;
    EXPECT_TRUE(pc.fe().ScriptEmpty());
  }

  HeadlessPc pc;
};

TEST_F(SaveDialogNameTest, NamesDosRefusesSaveNothingAndSaySo) {
  // Backslashes only, more than one dot, an empty base, a blank, a drive alone.
  const char* refused[] = {"\\\\\\", "x.y.z", ".dat", "a b", "C:", "a+b"};
  for (const SaveDialog& d : kSaveDialogs) {
    for (const char* name : refused) {
      SCOPED_TRACE(std::string(d.name) + ", \"" + name + "\"");
      const std::set<std::string> before = HostEntries();
      SaveAs(d, name, true);
      EXPECT_EQ(ScreenLine(textScreen(), 1), "nom de fichier incorrect");
      EXPECT_EQ(ScreenLine(textScreen(), 2), "taper une touche");
      EXPECT_EQ(HostEntries(), before);
    }
  }
}

TEST_F(SaveDialogNameTest, NamesBeyond83AreCutAndListed) {
  const struct {
    const char* typed;
    std::string base;  // the file made, before its extension
    bool own_extension;
  } cases[] = {
      // The name field keeps 12 cells: the last one takes what comes after.
      {"abcdefghijklmnopqrstuvwxyz123", "ABCDEFGH", false},
      {"premieressai", "PREMIERE", false},
      {"essai.", "ESSAI", true},
      {"mesure.dats", "MESURE.DAT", true},
  };
  for (const SaveDialog& d : kSaveDialogs) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(d.name) + ", \"" + c.typed + "\"");
      const std::string made = c.own_extension ? c.base : c.base + d.extension;
      SaveAs(d, c.typed, false);
      EXPECT_EQ(ScreenLine(textScreen(), 1), "") << "a save that works says nothing";
      EXPECT_TRUE(std::filesystem::is_regular_file(pc.HostFile(made)));
      EXPECT_EQ(Listed().count(made), 1u);
      std::filesystem::remove(pc.HostFile(made));
    }
  }
  EXPECT_EQ(Listed(), std::set<std::string>{}) << "no other file was made";
}

}  // namespace
}  // namespace korvelan

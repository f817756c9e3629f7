// A name typed with its drive in the file selector of every load and save
// dialog ("b:essai.coe" with drive B mapped) names that drive's file, not a
// file of the directory being browsed; a name that starts at a root is on
// the drive being browsed. Each kind of file is saved and loaded back through
// the real dialog.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "EditorTestSupport.h"
#include "editors/ApplicationFile.h"
#include "editors/CoefficientFile.h"
#include "editors/FunctionFile.h"
#include "editors/PointEditor.h"
#include "formula/Compiler.h"
#include "frontend/headless/Headless.h"
#include "platform/Machine.h"
#include "state/AppState.h"

namespace korvelan {
namespace {

using editor_test::Script;
using editor_test::SetPoints;

// F = A+B*X with A = 1.5, B = -2 (B fixed), and two points.
void SetWork() {
  AppState& app = App();
  app.FormulaText = "A+B*X";
  int16_t error = 0;
  CompileFunction(app.FormulaText, app.CoefficientCount, error);
  ASSERT_EQ(error, 0);
  app.FunctionMissing = app.CoefficientsMissing = app.PointsMissing = 0;
  app.Coefficients[1] = 1.5;
  app.Coefficients[2] = -2;
  app.CoefficientFixed[2] = 1;
  SetPoints({{1, 2}, {3.5, -4}});
}

// What a load must bring back of SetWork(), after Forget() took it away.
void Forget() {
  AppState& app = App();
  app.Coefficients[1] = app.Coefficients[2] = 9;
  app.CoefficientFixed[2] = 0;
  app.PointCount = 0;
  app.FormulaText = "A+B*X";  // the loads of coefficients need F
}

struct Dialog {
  const char* what;
  const char* extension;
  std::function<void()> save, load;
  std::vector<std::string> before_name;  // keys that open the dialog
  std::vector<std::string> after_save;   // keys after the dialog
  std::vector<std::string> after_load;
  std::function<bool()> loaded;
};

// The point table's dialogs open from the editor's buttons.
const std::vector<std::string> kPointSave = {"Tab", "Tab", "Tab", "Enter"};
const std::vector<std::string> kPointLoad = {"Tab", "Tab", "Enter"};

bool PointsBack() {
  return App().PointCount == 2 && App().PointX[2] == 3.5 && App().PointY[2] == -4;
}
bool CoefficientsBack() {
  return App().Coefficients[1] == 1.5 && App().Coefficients[2] == -2 &&
         App().CoefficientFixed[2] == 1;
}
bool FunctionBack() {
  return App().FormulaText == "A+B*X" && App().CoefficientCount == 2;
}
bool ApplicationBack() {
  return PointsBack() && CoefficientsBack() && FunctionBack();
}

const Dialog kDialogs[] = {
    {"points", "dat", PointEditor, PointEditor, kPointSave, {"Esc"}, {"Esc"}, PointsBack},
    // A loaded coefficient or function file opens the coefficient editor.
    {"coefficients",
     "coe",
     SaveCoefficientFile,
     LoadCoefficientFile,
     {},
     {},
     {"Esc"},
     CoefficientsBack},
    {"function", "fon", SaveFunctionFile, LoadFunctionFile, {}, {}, {"Esc"}, FunctionBack},
    {"application", "app", SaveApplicationFile, LoadApplicationFile, {}, {}, {}, ApplicationBack},
};

class TypedDriveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAppState();
    drive_b = pc.dir() + "/b";
    std::filesystem::create_directory(drive_b);
    pc.machine().fs().MapDrive(1, drive_b);
    std::filesystem::create_directory(pc.dir() + "/DATA");
    ASSERT_EQ(dosFs().ChDir("C:\\DATA"), 0) << "browsing starts in C:\\DATA";
  }
  void TearDown() override { ResetAppState(); }

  // Runs `command` with the keys that open its dialog, the typed name, Enter
  // and the keys after; true when it returned without a message.
  bool Through(const std::function<void()>& command, const std::vector<std::string>& opening,
               const std::string& name, const std::vector<std::string>& after) {
    Script(pc.fe(), opening);
    pc.fe().Type(name).Key("Enter");
    Script(pc.fe(), after);
    const bool returned = RunScript(command);
    for (int row = 1; row <= 25; ++row)
      if (ScreenLine(textScreen(), row).find("incorrect") != std::string::npos) return false;
    return returned;
  }

  HeadlessPc pc;
  std::string drive_b;
};

TEST_F(TypedDriveTest, ANameWithItsDriveIsThatDrivesFile) {
  for (const Dialog& d : kDialogs) {
    SetWork();
    const std::string name = std::string("b:essai.") + d.extension;
    const std::vector<std::string> save_opening =
        d.before_name.empty() ? std::vector<std::string>{} : d.before_name;
    ASSERT_TRUE(Through(d.save, save_opening, name, d.after_save)) << d.what << ": save";
    std::string upper = std::string("ESSAI.") + d.extension;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_GT(std::filesystem::file_size(drive_b + "/" + upper), 0u) << d.what;
    EXPECT_FALSE(std::filesystem::exists(pc.dir() + "/DATA/" + upper)) << d.what;

    Forget();
    const std::vector<std::string> load_opening =
        d.before_name.empty() ? std::vector<std::string>{} : kPointLoad;
    ASSERT_TRUE(Through(d.load, load_opening, name, d.after_load)) << d.what << ": load";
    EXPECT_TRUE(d.loaded()) << d.what << ": loaded back from B:";
    EXPECT_EQ(dosFs().GetDir(dosFs().CurrentDrive()), "C:\\DATA") << d.what;
  }
}

TEST_F(TypedDriveTest, ANameFromARootIsOnTheDriveBrowsed) {
  for (const Dialog& d : kDialogs) {
    SetWork();
    const std::string name = std::string("\\root.") + d.extension;
    ASSERT_TRUE(Through(d.save, d.before_name, name, d.after_save)) << d.what << ": save";
    std::string upper = std::string("ROOT.") + d.extension;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_TRUE(std::filesystem::exists(pc.dir() + "/" + upper)) << d.what;

    Forget();
    ASSERT_TRUE(
        Through(d.load, d.before_name.empty() ? d.before_name : kPointLoad, name, d.after_load))
        << d.what << ": load";
    EXPECT_TRUE(d.loaded()) << d.what;
  }
}

TEST_F(TypedDriveTest, ANameWithADriveAndADirectory) {
  std::filesystem::create_directory(drive_b + "/SUB");
  SetWork();
  ASSERT_TRUE(Through(SaveFunctionFile, {}, "b:\\sub\\f", {}));
  EXPECT_TRUE(std::filesystem::exists(drive_b + "/SUB/F.FON"));
  ASSERT_TRUE(Through(SaveFunctionFile, {}, "plain", {}));
  EXPECT_TRUE(std::filesystem::exists(pc.dir() + "/DATA/PLAIN.FON"))
      << "a bare name stays in the directory browsed";
}

}  // namespace
}  // namespace korvelan

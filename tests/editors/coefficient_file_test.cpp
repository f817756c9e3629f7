#include "editors/CoefficientFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EditorTestSupport.h"
#include "frontend/headless/Headless.h"
#include "platform/Machine.h"
#include "platform/Real6.h"
#include "shell/ProgramState.h"
#include "state/AppState.h"

namespace korvelan {
namespace {

using editor_test::HostFileBytes;
using editor_test::WriteHostFile;
using test_support::Word;

class CoefficientFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetProgramState(); }
  void TearDown() override { ResetProgramState(); }

  void SetCoefficients(const std::vector<double>& values, const std::vector<int16_t>& fixed) {
    AppState& app = App();
    app.FormulaText = "F";
    app.CoefficientCount = static_cast<int16_t>(values.size());
    for (size_t k = 0; k < values.size(); ++k) {
      app.Coefficients[k + 1] = values[k];
      app.CoefficientFixed[k + 1] = fixed[k];
    }
  }
  // A load whose message (if any) a key answers, and whose editor Esc ends.
  bool Load(const std::string& name) {
    pc.fe().Key("Esc");
    return RunScript([&] { LoadCoefficientFileNamed(name); });
  }

  HeadlessPc pc;
};

std::string Real(double x) {
  const Real6Bytes b = EncodeReal6(x);
  return std::string(b.begin(), b.end());
}

TEST_F(CoefficientFileTest, TheRecordIsAlwaysFiftyBytes) {
  for (int n : {0, 1, 2, 6}) {
    // Clears the slots filled by the previous pass, since SetCoefficients leaves those beyond its
    // count alone.
    ResetAppState();
    std::vector<double> values(n, 2.5);
    std::vector<int16_t> fixed(n, 1);
    SetCoefficients(values, fixed);
    const std::string name = "N" + std::to_string(n);
    SaveCoefficientFileNamed(name);
    const std::string bytes = HostFileBytes(pc, name + ".COE");
    ASSERT_EQ(bytes.size(), 50u) << n;
    std::string expected = Word(static_cast<int16_t>(n));
    // Unused slots are written as zeros, which keeps the size fixed. For n = 2: 2 bytes of count,
    // 12 of values, 24 zeros, 4 of flags and 8 zeros make 50.
    for (int k = 1; k <= 6; ++k) expected += k <= n ? Real(2.5) : std::string(6, '\0');
    for (int k = 1; k <= 6; ++k) expected += k <= n ? Word(1) : Word(0);
    EXPECT_EQ(bytes, expected) << n;
  }
}

TEST_F(CoefficientFileTest, SaveNameIsUpperCaseWithExtensionAndDrive) {
  SetCoefficients({1}, {0});
  SaveCoefficientFileNamed("essai");
  EXPECT_EQ(HostFileBytes(pc, "ESSAI.COE").size(), 50u);
  // A name that brings its own extension keeps it; only "essai" above gets .COE.
  SaveCoefficientFileNamed("c:autre.bin");
  EXPECT_EQ(HostFileBytes(pc, "AUTRE.BIN").size(), 50u);
}

TEST_F(CoefficientFileTest, SaveOnADriveThatIsNotThere) {
  SetCoefficients({1}, {0});
  // The name has no drive, so it takes this default one and the save fails. The Enter queued next
  // answers the message, without which the command would still be waiting.
  App().DefaultDrive = 'B';
  pc.fe().Key("Enter");
  EXPECT_TRUE(RunScript([] { SaveCoefficientFileNamed("essai"); }));
  EXPECT_EQ(ScreenLine(textScreen(), 1), "nom de fichier incorrect");
  EXPECT_EQ(ScreenLine(textScreen(), 2), "taper une touche");
}

TEST_F(CoefficientFileTest, RoundTripEndsInTheEditor) {
  SetCoefficients({1.5, -0.000123, 4e12}, {1, 0, 1});
  SaveCoefficientFileNamed("trois");
  // Overwrites the saved values, so that what is checked after the load can only come from the
  // file.
  SetCoefficients({9, 9, 9}, {0, 0, 0});
  App().FitState = 0;
  EXPECT_TRUE(Load("trois"));
  const AppState& app = App();
  EXPECT_EQ(app.Coefficients[1], 1.5);
  // This value has no exact binary form, so it is compared after the same rounding to six bytes
  // that the file applies. 1.5 is exact and needs none.
  EXPECT_EQ(app.Coefficients[2], RoundToReal6(-0.000123));
  EXPECT_EQ(app.Coefficients[3], RoundToReal6(4e12));
  EXPECT_EQ(app.CoefficientFixed[1], 1);
  EXPECT_EQ(app.CoefficientFixed[2], 0);
  EXPECT_EQ(app.CoefficientFixed[3], 1);
  EXPECT_EQ(app.FitState, 1);
  EXPECT_EQ(ScreenLine(textScreen(), 4).find("MODIFICATION DES COEFFICIENTS"), 25u)
      << "the editor shows the loaded coefficients";
}

TEST_F(CoefficientFileTest, RefusedFiles) {
  SetCoefficients({1, 2}, {0, 0});
  std::string two = Word(2) + Real(5) + Real(6) + std::string(24, '\0') + Word(1) + Word(0) +
                    std::string(8, '\0');
  ASSERT_EQ(two.size(), 50u);
  std::string three = two;
  three[0] = 3;
  std::string seven = two;
  seven[0] = 7;
  std::string minus = two;
  minus[0] = '\xff';
  minus[1] = '\xff';
  std::string bad_flag = two;
  bad_flag[40] = 2;
  const struct {
    const char* name;
    const char* file;
    std::string bytes;  // the file is not written for "ABSENT"
    const char* message;
  } cases[] = {
      {"no such file", "ABSENT", "", "Fichier Introuvable"},
      {"empty file", "VIDE.COE", "", "Erreur chargement"},
      {"short file", "COURT.COE", two.substr(0, 49), "Erreur chargement"},
      {"three coefficients for two", "TROIS.COE", three,
       "Les coefficients ne correspondent pas a F"},
      {"n = 7", "SEPT.COE", seven, "Les coefficients ne correspondent pas a F"},
      {"n = -1", "MOINS.COE", minus, "Les coefficients ne correspondent pas a F"},
      {"a flag of 2", "DRAPEAU.COE", bad_flag, "Erreur chargement"},
  };
  for (const auto& c : cases) {
    if (std::string(c.file) != "ABSENT") WriteHostFile(pc, c.file, c.bytes);
    App().FitState = 0;
    pc.fe().Key("Enter");
    EXPECT_TRUE(RunScript([&] { LoadCoefficientFileNamed(c.file); })) << c.name;
    EXPECT_EQ(ScreenLine(textScreen(), 1), c.message) << c.name;
    EXPECT_EQ(ScreenLine(textScreen(), 2), "Taper une touche") << c.name;
    EXPECT_EQ(App().Coefficients[1], 1) << c.name << ": nothing changed";
    EXPECT_EQ(App().Coefficients[2], 2) << c.name;
    EXPECT_EQ(App().CoefficientFixed[1], 0) << c.name;
    EXPECT_EQ(App().FitState, 0) << c.name;
  }
  // The same record, right count, is taken; a longer file by its first
  // 50-byte record, whatever follows it.
  std::string other = two;
  other[2] = 0;  // another value in the second record
  for (const std::string& bytes : {two, two + "x", two + other}) {
    SetCoefficients({1, 2}, {0, 0});
    WriteHostFile(pc, "BON.COE", bytes);
    EXPECT_TRUE(Load("bon")) << bytes.size();
    EXPECT_EQ(App().Coefficients[1], 5) << bytes.size();
    EXPECT_EQ(App().Coefficients[2], 6) << bytes.size();
    EXPECT_EQ(App().CoefficientFixed[1], 1) << bytes.size();
  }
}

TEST_F(CoefficientFileTest, EmptyAnswerDoesNothing) {
  // A mark in the corner of the screen: it would vanish if either command cleared the screen. No
  // key is queued, so both must also return without waiting.
  textScreen().Put(0, 0, 'Q', 7);
  EXPECT_TRUE(RunScript([] { LoadCoefficientFileNamed(""); }));
  EXPECT_TRUE(RunScript([] { SaveCoefficientFileNamed(""); }));
  EXPECT_EQ(textScreen().Char(0, 0), 'Q');
}

TEST_F(CoefficientFileTest, SaveAndLoadThroughTheFileSelector) {
  SetCoefficients({2, 3}, {0, 1});
  pc.fe().Type("coefs").Key("Enter");
  EXPECT_TRUE(RunScript(SaveCoefficientFile));
  EXPECT_EQ(HostFileBytes(pc, "COEFS.COE").size(), 50u);
  SetCoefficients({7, 7}, {0, 0});
  // The name typed into the selector's name field, then Esc for the editor.
  pc.fe().Type("coefs.coe").Key("Enter").Key("Esc");
  EXPECT_TRUE(RunScript(LoadCoefficientFile));
  EXPECT_EQ(App().Coefficients[1], 2);
  EXPECT_EQ(App().Coefficients[2], 3);
  EXPECT_EQ(App().CoefficientFixed[2], 1);
}

}  // namespace
}  // namespace korvelan

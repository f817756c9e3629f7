#include "editors/ApplicationFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "EditorTestSupport.h"
#include "editors/ApplicationRecord.h"
#include "formula/Compiler.h"
#include "formula/Evaluator.h"
#include "frontend/headless/Headless.h"
#include "platform/Machine.h"
#include "shell/ProgramState.h"
#include "state/AppState.h"

namespace korvelan {
namespace {

using editor_test::HostFileBytes;
using editor_test::SetPoints;
using editor_test::WriteHostFile;
using test_support::Bytes;
using test_support::Word;

// Real6 values worked out by hand (exponent byte 129 + e, fraction below
// the hidden bit, sign in the top bit of the last byte).
const std::string kOne = Bytes({0x81, 0, 0, 0, 0, 0});
const std::string kOneAndHalf = Bytes({0x81, 0, 0, 0, 0, 0x40});
const std::string kMinusTwo = Bytes({0x82, 0, 0, 0, 0, 0x80});
const std::string kThree = Bytes({0x82, 0, 0, 0, 0, 0x40});
const std::string kTen = Bytes({0x84, 0, 0, 0, 0, 0x20});
const std::string kQuarter = Bytes({0x7F, 0, 0, 0, 0, 0});

class ApplicationFileTest : public ::testing::Test {
 protected:
  // The pc member is built before SetUp and destroyed after TearDown, so both resets run while the
  // headless PC exists.
  void SetUp() override { ResetProgramState(); }
  void TearDown() override { ResetProgramState(); }

  void SetFunction(const std::string& text, const std::vector<double>& values,
                   const std::vector<int16_t>& fixed) {
    AppState& app = App();
    app.FormulaText = text;
    int16_t error = 0;
    CompileFunction(app.FormulaText, app.CoefficientCount, error);
    ASSERT_EQ(error, 0) << text;
    for (size_t k = 0; k < values.size(); ++k) {
      app.Coefficients[k + 1] = values[k];
      app.CoefficientFixed[k + 1] = fixed[k];
    }
    app.FunctionMissing = 0;
    app.CoefficientsMissing = 0;
  }
  // A work of F = A+B*X, three points, fitted.
  void SetWork() {
    SetFunction("A+B*X", {1.5, -2}, {0, 1});
    SetPoints({{1, 10}, {-2, 0.25}, {3, 1}});
    AppState& app = App();
    app.PointsMissing = 0;
    app.FitState = 0;
    app.FitDistance = 0.5;
  }
  // A drive letter mapped to a fresh folder of the test directory.
  std::string MapDrive(char letter) {
    const std::string dir = pc.dir() + "/drive-" + letter;
    std::filesystem::create_directory(dir);
    dosFs().MapDrive(letter - 'A', dir);
    return dir;
  }

  HeadlessPc pc;
};

// The record of SetWork's state, written out field by field.
std::string WorkRecord() {
  // Offsets that the tests patch or read: coefficient count 10, point count 12, abscissas 14,
  // ordinates 614, coefficients 1214, fixed flags 1250, text length 1262, drive letter 1364.
  // Tables have their full size whatever the counts: 3 points are followed by 97 zero reals of 6
  // bytes.
  std::string r;
  r += Word(0) + Word(0) + Word(0);  // FunctionMissing, CoefficientsMissing, PointsMissing
  r += Word(0) + Word(1);            // FitState, ReservedFlag
  r += Word(2) + Word(3);            // the counts
  r += kOne + kMinusTwo + kThree + std::string(97 * 6, '\0');
  r += kTen + kQuarter + kOne + std::string(97 * 6, '\0');
  r += kOneAndHalf + kMinusTwo + std::string(4 * 6, '\0');
  r += Word(0) + Word(1) + std::string(4 * 2, '\0');
  // The literal is split because a hexadecimal escape takes every hex digit that follows, and the
  // A of the formula is one.
  std::string text =
      "\x05"
      "A+B*X";
  // One length byte and 101 characters, whatever the length of the formula.
  text.resize(102, '\0');
  r += text;
  r += 'C';
  r += std::string(6, '\0');
  return r;
}

TEST_F(ApplicationFileTest, TheRecordIsByteExact) {
  SetWork();
  // Stale elements beyond the counts are written as zeros.
  AppState& app = App();
  app.PointX[4] = 99;
  app.PointY[100] = 99;
  app.Coefficients[3] = 99;
  app.CoefficientFixed[6] = 1;
  const std::string expected = WorkRecord();
  // These two checks are on the hand-built record itself, so a slip in WorkRecord is not mistaken
  // for a fault of the save.
  ASSERT_EQ(expected.size(), 1371u);
  ASSERT_EQ(expected[1364], 'C');
  SaveApplicationFileNamed("work");
  EXPECT_EQ(HostFileBytes(pc, "WORK.GEN"), expected);
}

// The text and the counts are set directly, without the compiler. The last element of each table
// is checked because a wrong table size shows there first: the last abscissa is at 14+594=608 and
// ends where the ordinates begin, at 614.
TEST_F(ApplicationFileTest, FullTablesAndALongTextFitTheRecord) {
  AppState& app = App();
  app.FormulaText = std::string(120, 'A');
  app.CoefficientCount = 6;
  app.PointCount = 100;
  for (int i = 1; i <= 100; ++i) app.PointX[i] = app.PointY[i] = 10;
  app.Coefficients.fill(1.5);
  app.CoefficientFixed.fill(1);
  SaveApplicationFileNamed("plein");
  const std::string bytes = HostFileBytes(pc, "PLEIN.GEN");
  ASSERT_EQ(bytes.size(), 1371u);
  EXPECT_EQ(bytes.substr(12, 2), Word(100));
  EXPECT_EQ(bytes.substr(14 + 99 * 6, 6), kTen) << "the last abscissa";
  EXPECT_EQ(bytes.substr(614 + 99 * 6, 6), kTen) << "the last ordinate";
  EXPECT_EQ(bytes.substr(1214 + 5 * 6, 6), kOneAndHalf) << "coefficient F";
  EXPECT_EQ(bytes.substr(1250 + 5 * 2, 2), Word(1)) << "flag of F";
  EXPECT_EQ(static_cast<uint8_t>(bytes[1262]), 101u) << "text cut to 101";
  EXPECT_EQ(bytes.substr(1263, 101), std::string(101, 'A'));
  EXPECT_EQ(bytes.substr(1365), std::string(6, '\0'));
}

TEST_F(ApplicationFileTest, RoundTripRestoresTheWorkButNotTheFitOrTheDrive) {
  SetWork();
  SaveApplicationFileNamed("work");
  ResetAppState();
  App().DefaultDrive = 'A';
  App().FitDistance = 7;

  EXPECT_TRUE(RunScript([] { LoadApplicationFileNamed("c:work"); }));
  const AppState& app = App();
  EXPECT_EQ(app.FunctionMissing, 0);
  EXPECT_EQ(app.CoefficientsMissing, 0);
  EXPECT_EQ(app.PointsMissing, 0);
  EXPECT_EQ(app.FitState, 1) << "no fit result is restored";
  EXPECT_EQ(app.DefaultDrive, 'A') << "the drive saved was C";
  EXPECT_EQ(app.FitDistance, 7);
  EXPECT_EQ(app.FormulaText, "A+B*X");
  EXPECT_EQ(app.CoefficientCount, 2);
  EXPECT_EQ(app.Coefficients[1], 1.5);
  EXPECT_EQ(app.Coefficients[2], -2);
  EXPECT_EQ(app.CoefficientFixed[2], 1);
  EXPECT_EQ(editor_test::Points(),
            (std::vector<std::pair<double, double>>{{1, 10}, {-2, 0.25}, {3, 1}}));
  int16_t error = 0;
  EXPECT_EQ(EvaluateFormula(TheCompiledFormula(), 0, 3, &app.Coefficients[1], error), -4.5)
      << "F is compiled";
  EXPECT_EQ(error, 0);
}

TEST_F(ApplicationFileTest, FlagsComeFromTheFileAndTheCountFromTheFormula) {
  std::string bytes = WorkRecord();
  bytes.replace(2, 2, Word(1));   // CoefficientsMissing
  bytes.replace(8, 2, Word(0));   // ReservedFlag 0 in the file
  bytes.replace(10, 2, Word(3));  // three coefficients for A+B*X
  bytes.replace(1214 + 12, 6, kTen);
  WriteHostFile(pc, "TROIS.GEN", bytes);
  App().ReservedFlag = 1;
  App().Coefficients[3] = 4;
  EXPECT_TRUE(RunScript([] { LoadApplicationFileNamed("trois"); }));
  EXPECT_EQ(App().CoefficientsMissing, 1);
  EXPECT_EQ(App().FunctionMissing, 0);
  EXPECT_EQ(App().ReservedFlag, 1);
  EXPECT_EQ(App().CoefficientCount, 2) << "the compiler counts the formula's letters";
  EXPECT_EQ(App().Coefficients[3], 10) << "the record's three coefficients were taken";
}

TEST_F(ApplicationFileTest, RefusedFilesChangeNothing) {
  const std::string good = WorkRecord();
  const auto patched = [&](size_t offset, const std::string& patch) {
    std::string bytes = good;
    bytes.replace(offset, patch.size(), patch);
    return bytes;
  };
  const struct {
    const char* name;
    const char* answer;
    const char* file;  // not written for the missing file
    std::string bytes;
    const char* message;
  } cases[] = {
      {"no such file", "absent", nullptr, "", "Le fichier C:ABSENT.GEN n'est pas trouve"},
      {"empty file", "vide", "VIDE.GEN", "", "Erreur dans le fichier C:VIDE.GEN"},
      {"short file", "court", "COURT.GEN", good.substr(0, 1370),
       "Erreur dans le fichier C:COURT.GEN"},
      {"101 points", "cent", "CENT.GEN", patched(12, Word(101)),
       "Erreur dans le fichier C:CENT.GEN"},
      {"-1 points", "moins", "MOINS.GEN", patched(12, Word(-1)),
       "Erreur dans le fichier C:MOINS.GEN"},
      {"7 coefficients", "sept", "SEPT.GEN", patched(10, Word(7)),
       "Erreur dans le fichier C:SEPT.GEN"},
      {"-1 coefficients", "negatif", "NEGATIF.GEN", patched(10, Word(-1)),
       "Erreur dans le fichier C:NEGATIF.GEN"},
      {"length byte 102", "texte", "TEXTE.GEN", patched(1262, Bytes({102})),
       "Erreur dans le fichier C:TEXTE.GEN"},
  };
  for (const auto& c : cases) {
    ResetAppState();
    SetFunction("A*X", {5}, {1});
    SetPoints({{4, 4}, {5, 5}});
    App().FitState = 0;
    if (c.file != nullptr) WriteHostFile(pc, c.file, c.bytes);
    pc.fe().Key("Enter");
    EXPECT_TRUE(RunScript([&] { LoadApplicationFileNamed(c.answer); })) << c.name;
    EXPECT_EQ(ScreenLine(textScreen(), 1), c.message) << c.name;
    EXPECT_EQ(ScreenLine(textScreen(), 2), "Taper une touche") << c.name;
    const AppState& app = App();
    EXPECT_EQ(app.FormulaText, "A*X") << c.name;
    EXPECT_EQ(app.CoefficientCount, 1) << c.name;
    EXPECT_EQ(app.Coefficients[1], 5) << c.name;
    EXPECT_EQ(app.PointCount, 2) << c.name;
    EXPECT_EQ(app.PointX[2], 5) << c.name;
    EXPECT_EQ(app.FitState, 0) << c.name;
    int16_t error = 0;
    EXPECT_EQ(EvaluateFormula(TheCompiledFormula(), 0, 2, &app.Coefficients[1], error), 10)
        << c.name;
  }
}

TEST_F(ApplicationFileTest, NamesTakeTheDefaultDriveAndTheExtension) {
  SetWork();
  const std::string d = MapDrive('D');
  const std::string b = MapDrive('B');
  App().DefaultDrive = 'D';
  SaveApplicationFileNamed("essai");
  SaveApplicationFileNamed("b:essai.app");
  EXPECT_EQ(std::filesystem::file_size(d + "/ESSAI.GEN"), 1371u);
  EXPECT_EQ(std::filesystem::file_size(b + "/ESSAI.APP"), 1371u);
  EXPECT_FALSE(std::filesystem::exists(pc.HostFile("ESSAI.GEN")));

  // Loading completes the name the same way.
  ResetAppState();
  App().DefaultDrive = 'D';
  EXPECT_TRUE(RunScript([] { LoadApplicationFileNamed("essai"); }));
  EXPECT_EQ(App().FormulaText, "A+B*X");
  EXPECT_EQ(App().DefaultDrive, 'D');
}

TEST_F(ApplicationFileTest, ACreateFailureIsReported) {
  SetWork();
  App().DefaultDrive = 'E';  // not mapped
  pc.fe().Key("Enter");
  EXPECT_TRUE(RunScript([] { SaveApplicationFileNamed("essai"); }));
  EXPECT_EQ(ScreenLine(textScreen(), 1), "nom de fichier incorrect");
  EXPECT_EQ(ScreenLine(textScreen(), 2), "taper une touche");
  EXPECT_EQ(crt().WhereY(), 2) << "no line break after the last message";
}

TEST_F(ApplicationFileTest, EmptyAnswerDoesNothing) {
  SetWork();
  // The Q would disappear if an empty answer cleared the screen. No key is queued, so a wait for
  // one would make RunScript false.
  textScreen().Put(0, 0, 'Q', 7);
  EXPECT_TRUE(RunScript([] { LoadApplicationFileNamed(""); }));
  EXPECT_TRUE(RunScript([] { SaveApplicationFileNamed(""); }));
  EXPECT_EQ(textScreen().Char(0, 0), 'Q');
  EXPECT_EQ(App().FitState, 0);
}

TEST_F(ApplicationFileTest, SaveAndLoadThroughTheFileSelector) {
  // Without keys the selector is left waiting for a name, which keeps its title on the screen to
  // be read.
  EXPECT_FALSE(RunScript(SaveApplicationFile));
  EXPECT_EQ(ScreenLine(textScreen(), 1).find("SAUVEGARDE DE L'APPLICATION"), 26u);
  EXPECT_FALSE(RunScript(LoadApplicationFile));
  EXPECT_EQ(ScreenLine(textScreen(), 1).find("CHARGEMENT DE L'APPLICATION"), 26u);

  SetWork();
  pc.fe().Type("appli").Key("Enter");
  EXPECT_TRUE(RunScript(SaveApplicationFile));
  EXPECT_EQ(HostFileBytes(pc, "APPLI.GEN"), WorkRecord());
  ResetAppState();
  pc.fe().Type("appli.gen").Key("Enter");
  EXPECT_TRUE(RunScript(LoadApplicationFile));
  EXPECT_EQ(App().FormulaText, "A+B*X");
  EXPECT_EQ(App().PointCount, 3);
}

}  // namespace
}  // namespace korvelan

#include "editors/FunctionFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EditorTestSupport.h"
#include "editors/FunctionRecord.h"
#include "formula/Compiler.h"
#include "formula/Evaluator.h"
#include "frontend/headless/Headless.h"
#include "platform/Machine.h"
#include "shell/ProgramState.h"
#include "state/AppState.h"

namespace korvelan {
namespace {

using editor_test::HostFileBytes;
using editor_test::Script;
using editor_test::WriteHostFile;
using test_support::Bytes;
using test_support::Word;

// Real6 values worked out by hand: exponent byte 129 + e, then the fraction
// below the hidden bit, the sign in the top bit of the last byte.
const std::string kOneAndHalf = Bytes({0x81, 0, 0, 0, 0, 0x40});  // 1.5 = 2^0 * 1.1b
const std::string kMinusTwo = Bytes({0x82, 0, 0, 0, 0, 0x80});    // -2 = -(2^1 * 1.0b)
const std::string kTen = Bytes({0x84, 0, 0, 0, 0, 0x20});         // 10 = 2^3 * 1.01b
const std::string kZeroReal(6, '\0');

// A function record as the file holds it.
std::string FunctionFileBytes(const std::string& text, int16_t count,
                              const std::vector<std::string>& values,
                              const std::vector<int16_t>& flags, int16_t function_missing,
                              int16_t coefficients_missing) {
  // The length byte counts the text only. Text longer than 101 characters would be cut by the
  // resize below while the length byte kept the full size, so callers cut it first.
  std::string bytes = static_cast<char>(text.size()) + text;
  // The text area is 1 + 101 bytes, which puts the count at offset 102, the values at 104, the
  // flags at 140 and the two last words at 152 and 154, 156 bytes in total.
  bytes.resize(102, '\0');
  bytes += Word(count);
  // The record has a fixed size: six values and six flags are written whatever the count is, with
  // zeros in the unused slots.
  for (size_t k = 0; k < 6; ++k) bytes += k < values.size() ? values[k] : kZeroReal;
  for (size_t k = 0; k < 6; ++k) bytes += Word(k < flags.size() ? flags[k] : 0);
  bytes += Word(function_missing) + Word(coefficients_missing);
  return bytes;
}

class FunctionFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetProgramState(); }
  void TearDown() override { ResetProgramState(); }

  // The current F, compiled as the program does it.
  void SetFunction(const std::string& text, const std::vector<double>& values,
                   const std::vector<int16_t>& fixed = {}) {
    AppState& app = App();
    app.FormulaText = text;
    int16_t error = 0;
    CompileFunction(app.FormulaText, app.CoefficientCount, error);
    ASSERT_EQ(error, 0) << text;
    ASSERT_EQ(app.CoefficientCount, static_cast<int16_t>(values.size())) << text;
    for (size_t k = 0; k < values.size(); ++k) {
      app.Coefficients[k + 1] = values[k];
      app.CoefficientFixed[k + 1] = k < fixed.size() ? fixed[k] : 0;
    }
    app.FunctionMissing = 0;
    app.CoefficientsMissing = 0;
  }
  double CurrentF(double x) {
    int16_t error = 0;
    const double y = EvaluateFormula(TheCompiledFormula(), 0, x, &App().Coefficients[1], error);
    EXPECT_EQ(error, 0);
    return y;
  }

  HeadlessPc pc;
};

TEST_F(FunctionFileTest, TheRecordIsByteExact) {
  // 6 + 110 = 116 characters, 15 more than the record can hold.
  const std::string long_text = "A+B*X+" + std::string(110, '1');
  const struct {
    const char* name;
    std::string text;
    std::vector<double> values;
    std::vector<int16_t> fixed;
    int16_t function_missing, coefficients_missing;
    std::string expected;
  } cases[] = {
      {"two coefficients",
       "A*X+B",
       {1.5, -2},
       {0, 1},
       0,
       0,
       FunctionFileBytes("A*X+B", 2, {kOneAndHalf, kMinusTwo}, {0, 1}, 0, 0)},
      {"six coefficients",
       "A+B+C+D+E+F",
       {10, 10, 10, 10, 10, 1.5},
       {1, 1, 0, 0, 1, 1},
       0,
       1,
       FunctionFileBytes("A+B+C+D+E+F", 6, {kTen, kTen, kTen, kTen, kTen, kOneAndHalf},
                         {1, 1, 0, 0, 1, 1}, 0, 1)},
      {"no formula", "", {}, {}, 1, 1, FunctionFileBytes("", 0, {}, {}, 1, 1)},
      {"text cut to 101",
       long_text,
       {10, 10},
       {0, 0},
       0,
       0,
       FunctionFileBytes(long_text.substr(0, 101), 2, {kTen, kTen}, {0, 0}, 0, 0)},
  };
  for (const auto& c : cases) {
    ResetAppState();
    // The state is filled directly instead of by SetFunction, so a case can hold combinations that
    // compiling would not produce, such as an over-long text or no formula at all.
    AppState& app = App();
    app.FormulaText = c.text;
    app.CoefficientCount = static_cast<int16_t>(c.values.size());
    // Stale values beyond the count are not written.
    app.Coefficients.fill(7);
    app.CoefficientFixed.fill(1);
    for (size_t k = 0; k < c.values.size(); ++k) {
      app.Coefficients[k + 1] = c.values[k];
      app.CoefficientFixed[k + 1] = c.fixed[k];
    }
    app.FunctionMissing = c.function_missing;
    app.CoefficientsMissing = c.coefficients_missing;
    // Checks the expected bytes themselves, so that a slip in the helper is not mistaken for a
    // wrong save.
    ASSERT_EQ(c.expected.size(), 156u) << c.name;
    // The name has no extension and is in lower case; the file must appear as REC.FON.
    SaveFunctionFileNamed("rec");
    EXPECT_EQ(HostFileBytes(pc, "REC.FON"), c.expected) << c.name;
  }
}

// Patches one field of a good record at a time and decodes it. Both ends of the count are tried (6
// against 7, and -1), and the text length at 101 against 102. Count 6 is accepted although the
// formula has only two letters: comparing the two is not the decoder's work.
TEST_F(FunctionFileTest, DecodingRefusesCountsAndLengthsBeyondTheState) {
  const std::string good = FunctionFileBytes("A*X+B", 2, {kOneAndHalf, kMinusTwo}, {0, 1}, 0, 1);
  const struct {
    const char* name;
    size_t offset;
    std::string patch;
    bool accepted;
  } cases[] = {
      {"as written", 0, "", true},
      {"count 6", 102, Word(6), true},
      {"count 7", 102, Word(7), false},
      {"count -1", 102, Word(-1), false},
      {"length 101", 0, Bytes({101}), true},
      {"length 102", 0, Bytes({102}), false},
      {"length 255", 0, Bytes({255}), false},
  };
  for (const auto& c : cases) {
    std::string bytes = good;
    // Replaces as many bytes as the patch has, so the record keeps its size; the empty patch
    // changes nothing.
    bytes.replace(c.offset, c.patch.size(), c.patch);
    FunctionRecord record{};
    std::copy(bytes.begin(), bytes.end(), record.begin());
    FunctionContents contents;
    contents.FormulaText = "UNCHANGED";
    EXPECT_EQ(DecodeFunctionRecord(record, contents), c.accepted) << c.name;
    // A refused record must leave the output as it was, not half filled.
    if (!c.accepted) {
      EXPECT_EQ(contents.FormulaText, "UNCHANGED") << c.name;
    }
  }
  FunctionRecord record{};
  std::copy(good.begin(), good.end(), record.begin());
  FunctionContents contents;
  ASSERT_TRUE(DecodeFunctionRecord(record, contents));
  EXPECT_EQ(contents.FormulaText, "A*X+B");
  EXPECT_EQ(contents.CoefficientCount, 2);
  EXPECT_EQ(contents.Coefficients[1], 1.5);
  EXPECT_EQ(contents.Coefficients[2], -2);
  EXPECT_EQ(contents.CoefficientFixed[2], 1);
  EXPECT_EQ(contents.FunctionMissing, 0);
  EXPECT_EQ(contents.CoefficientsMissing, 1);
}

TEST_F(FunctionFileTest, TheLoadedFunctionEndsInTheCoefficientEditor) {
  SetFunction("A*X+B", {1.5, -2}, {0, 1});
  SaveFunctionFileNamed("droite");
  // A different function with three coefficients becomes current, so the values checked below can
  // only come from the file.
  SetFunction("A*X*X+B*X+C", {1, 2, 3});
  // Starts from 0 so that the 1 expected below proves the load set it.
  App().FitState = 0;

  // FIN (Shift+Tab from the first value, then Enter) leaves the editor.
  Script(pc.fe(), {"Shift+Tab", "Enter"});
  EXPECT_TRUE(RunScript([] { LoadFunctionFileNamed("droite"); }));
  EXPECT_NE(DumpScreen(textScreen()).find("MODIFICATION DES COEFFICIENTS"), std::string::npos)
      << DumpScreen(textScreen());
  const AppState& app = App();
  EXPECT_EQ(app.FormulaText, "A*X+B");
  EXPECT_EQ(app.CoefficientCount, 2);
  EXPECT_EQ(app.Coefficients[1], 1.5);
  EXPECT_EQ(app.Coefficients[2], -2);
  EXPECT_EQ(app.CoefficientFixed[1], 0);
  EXPECT_EQ(app.CoefficientFixed[2], 1);
  EXPECT_EQ(app.FitState, 1) << "a loaded function is not fitted";
  // 1.5 * 4 - 2 = 4; the function set just before the load would give 1*16 + 2*4 + 3 = 27.
  EXPECT_EQ(CurrentF(4), 4.0) << "the loaded F is the compiled one";
}

TEST_F(FunctionFileTest, TheFlagsComeFromTheFileAndTheTextIsNormalised) {
  SetFunction("A*X", {5});
  WriteHostFile(pc, "MINUS.FON",
                FunctionFileBytes("a * x + b", 2, {kTen, kOneAndHalf}, {1, 0}, 0, 1));
  Script(pc.fe(), {"Esc"});
  EXPECT_TRUE(RunScript([] { LoadFunctionFileNamed("minus"); }));
  EXPECT_EQ(App().FormulaText, "A*X+B");
  EXPECT_EQ(App().FunctionMissing, 0);
  EXPECT_EQ(App().CoefficientsMissing, 1);
  EXPECT_EQ(App().CoefficientFixed[1], 1);
  EXPECT_EQ(CurrentF(2), 21.5);
}

TEST_F(FunctionFileTest, RefusedFilesLeaveTheCurrentFunctionWorking) {
  const std::string line = FunctionFileBytes("A*X+B", 2, {kTen, kTen}, {0, 0}, 0, 0);
  std::string seven = line;
  seven.replace(102, 2, Word(7));
  std::string minus = line;
  minus.replace(102, 2, Word(-1));
  std::string long_text = line;
  long_text[0] = 102;
  const struct {
    const char* name;
    const char* file;
    std::string bytes;  // the file is not written for "ABSENT"
    const char* message;
  } cases[] = {
      {"no such file", "ABSENT", "", "Fichier Introuvable"},
      {"empty file", "VIDE.FON", "", "Erreur chargement"},
      {"short file", "COURT.FON", line.substr(0, 155), "Erreur chargement"},
      {"count 7", "SEPT.FON", seven, "Les coefficients ne correspondent pas a F"},
      {"count -1", "MOINS.FON", minus, "Les coefficients ne correspondent pas a F"},
      {"length byte 102", "LONG.FON", long_text, "Erreur chargement"},
      {"text that does not compile", "FAUX.FON",
       FunctionFileBytes("A*(X+B", 2, {kTen, kTen}, {0, 0}, 0, 0), "Erreur compilation"},
      {"letters not from A on", "TROU.FON",
       FunctionFileBytes("A*X+C", 3, {kTen, kTen, kTen}, {0, 0, 0}, 0, 0), "Erreur compilation"},
      {"three coefficients for A and B", "TROIS.FON",
       FunctionFileBytes("A*X+B", 3, {kTen, kTen, kTen}, {0, 0, 0}, 0, 0),
       "Les coefficients ne correspondent pas a F"},
  };
  for (const auto& c : cases) {
    SetFunction("A*X*X+B*X+C", {1, 2, 3}, {0, 1, 0});
    App().FitState = 0;
    if (std::string(c.file) != "ABSENT") WriteHostFile(pc, c.file, c.bytes);
    pc.fe().Key("Enter");
    EXPECT_TRUE(RunScript([&] { LoadFunctionFileNamed(c.file); })) << c.name;
    EXPECT_EQ(ScreenLine(textScreen(), 1), c.message) << c.name;
    EXPECT_EQ(ScreenLine(textScreen(), 2), "Taper une touche") << c.name;
    const AppState& app = App();
    EXPECT_EQ(app.FormulaText, "A*X*X+B*X+C") << c.name;
    EXPECT_EQ(app.CoefficientCount, 3) << c.name;
    EXPECT_EQ(app.Coefficients[1], 1) << c.name;
    EXPECT_EQ(app.CoefficientFixed[2], 1) << c.name;
    EXPECT_EQ(app.FitState, 0) << c.name;
    EXPECT_EQ(CurrentF(2), 11.0) << c.name << ": F still works";
  }
}

TEST_F(FunctionFileTest, ARefusedFileWithoutCurrentFormulaKeepsTheCount) {
  // Nothing to compile again: the count of the refused file's formula must
  // not stay behind.
  WriteHostFile(pc, "TROIS.FON",
                FunctionFileBytes("A*X+B", 3, {kTen, kTen, kTen}, {0, 0, 0}, 0, 0));
  pc.fe().Key("Enter");
  EXPECT_TRUE(RunScript([] { LoadFunctionFileNamed("trois"); }));
  EXPECT_EQ(ScreenLine(textScreen(), 1), "Les coefficients ne correspondent pas a F");
  EXPECT_EQ(App().CoefficientCount, 0);
  EXPECT_EQ(App().FormulaText, "");
  EXPECT_EQ(App().FunctionMissing, 1);
}

TEST_F(FunctionFileTest, NamesAndACreateFailure) {
  SetFunction("A*X", {1});
  SaveFunctionFileNamed("essai");
  EXPECT_EQ(HostFileBytes(pc, "ESSAI.FON").size(), 156u);
  // A name with its own drive and extension keeps them; .FON is added only to a name without one.
  SaveFunctionFileNamed("c:autre.bin");
  EXPECT_EQ(HostFileBytes(pc, "AUTRE.BIN").size(), 156u);

  // Makes creating the file fail, since a name without a drive letter uses the default drive.
  App().DefaultDrive = 'B';  // not mapped
  pc.fe().Key("Enter");
  EXPECT_TRUE(RunScript([] { SaveFunctionFileNamed("essai"); }));
  EXPECT_EQ(ScreenLine(textScreen(), 1), "nom de fichier incorrect");
  EXPECT_EQ(ScreenLine(textScreen(), 2), "taper une touche");
  EXPECT_EQ(crt().WhereY(), 2) << "no line break after the last message";
}

TEST_F(FunctionFileTest, EmptyAnswerDoesNothing) {
  SetFunction("A*X", {1});
  // A marker cell: had either call cleared or redrawn the screen, the Q would be gone. No keys are
  // queued, so the calls must also return without waiting for one.
  textScreen().Put(0, 0, 'Q', 7);
  EXPECT_TRUE(RunScript([] { LoadFunctionFileNamed(""); }));
  EXPECT_TRUE(RunScript([] { SaveFunctionFileNamed(""); }));
  EXPECT_EQ(textScreen().Char(0, 0), 'Q');
  EXPECT_EQ(App().FormulaText, "A*X");
}

TEST_F(FunctionFileTest, SaveAndLoadThroughTheFileSelector) {
  // With no keys queued the selector is left waiting, so RunScript returns false and the screen
  // can be examined.
  EXPECT_FALSE(RunScript(SaveFunctionFile));
  EXPECT_EQ(ScreenLine(textScreen(), 1).find("SAUVEGARDE DE LA FONCTION"), 27u);
  EXPECT_FALSE(RunScript(LoadFunctionFile));
  EXPECT_EQ(ScreenLine(textScreen(), 1).find("CHARGEMENT DE LA FONCTION"), 27u);

  SetFunction("A*X+B", {1.5, -2});
  pc.fe().Type("fonc").Key("Enter");
  EXPECT_TRUE(RunScript(SaveFunctionFile));
  EXPECT_EQ(HostFileBytes(pc, "FONC.FON").size(), 156u);
  // Replaces the saved function, so the values checked at the end must come from the file.
  SetFunction("A*X", {9});
  // Enter accepts the name in the selector; Esc leaves the coefficient editor that follows the
  // load.
  pc.fe().Type("fonc.fon").Key("Enter").Key("Esc");
  EXPECT_TRUE(RunScript(LoadFunctionFile));
  EXPECT_EQ(App().FormulaText, "A*X+B");
  EXPECT_EQ(App().Coefficients[2], -2);
}

}  // namespace
}  // namespace korvelan

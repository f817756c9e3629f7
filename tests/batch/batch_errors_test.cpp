// Every kind of bad input of the batch commands: its exit code and its one
// French line on standard error; and the verdicts that are not a success.

#include <gtest/gtest.h>

#include "BatchTestSupport.h"
#include "batch/BatchExit.h"

namespace korvelan {
namespace {

using batchtest::DataPath;
using batchtest::JsonText;
using batchtest::RunKorvelan;
using namespace korvelan::batch;

// Starts the program for each command line under test, then checks the exit code and searches the
// two output streams. A table row pairs the arguments with the expected code and a part of the
// message, and one loop applies the same checks to all the rows. The other tests look at the point
// limit, at fits that end badly but still print their JSON, and at the help and version answers.
// Runs do not disturb one another, since RunKorvelan gives each its own temporary folder for the
// streams.
struct BadInput {
  const char* what;
  std::vector<std::string> args;
  int code;
  const char* says;  // a part of the line on standard error
};

// One point more than the engines mc and lm take, all on the line y = 2x, so that a fit of A*X has
// the known answer A = 2.
std::string HundredAndOnePoints() {
  std::string t;
  for (int i = 1; i <= 101; ++i) t += std::to_string(i) + " " + std::to_string(2 * i) + "\n";
  return t;
}

TEST(BatchErrors, EachBadInputHasItsCodeAndOneFrenchLine) {
  const std::string ref = DataPath("reference.txt");
  const BadInput cases[] = {
      {"no file",
       {"fit", DataPath("absent.txt"), "A*X", "--start", "A=1"},
       kExitNoFile,
       "Fichier introuvable"},
      {"unreadable line",
       {"fit", DataPath("badline.txt"), "A*X", "--start", "A=1"},
       kExitBadLine,
       "ligne 3"},
      {"no start",
       {"fit", ref, "A*EXP(B*X)", "--start", "A=1"},
       kExitMissingStart,
       "la lettre B n'a pas de valeur de départ"},
      {"unknown option",
       {"fit", ref, "A*X", "--start", "A=1", "--vite"},
       kExitBadOption,
       "option inconnue"},
      {"bad start", {"fit", ref, "A*X", "--start", "A=un"}, kExitBadOption, "NOM=NOMBRE"},
      {"bad method",
       {"fit", ref, "A*X", "--start", "A=1", "--method", "qr"},
       kExitBadOption,
       "--method"},
      {"bad bounds",
       {"fit", ref, "A*X", "--start", "A=1", "--bounds", "A=3:1"},
       kExitBadOption,
       "--bounds"},
      {"value needed", {"fit", ref, "A*X", "--start"}, kExitBadOption, "attend une valeur"},
      {"letter beyond F",
       {"fit", ref, "A*X", "--start", "A=1,C=2"},
       kExitBadOption,
       "la lettre C n'est pas dans la formule"},
      {"start outside bounds",
       {"fit", ref, "A*X", "--start", "A=5", "--bounds", "A=0:1"},
       kExitBadOption,
       "hors de ses bornes"},
      {"mc with bounds",
       {"fit", ref, "A*X", "--start", "A=1", "--method", "mc", "--bounds", "A=0:9"},
       kExitMethodRefused,
       "bornes"},
      {"lm with sigma",
       {"fit", ref, "A*X", "--start", "A=1", "--method", "lm", "--sigma", "--columns", "1,2,2"},
       kExitMethodRefused,
       "poids"},
      {"plot to a folder that is not there",
       {"plot", ref, "-o", "/nonexistent-korvelan/x.png"},
       kExitCannotWrite,
       "Impossible d'écrire"},
      {"plot to an unknown kind", {"plot", ref, "-o", "x.gif"}, kExitBadOption, ".png"},
      {"eval without X", {"eval", "A*X", "A=1"}, kExitBadOption, "valeur de X"},
      {"eval letter without value", {"eval", "A*X", "2"}, kExitMissingStart, "la lettre A"},
  };
  for (const BadInput& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = RunKorvelan(c.args);
    EXPECT_EQ(r.code, c.code) << r.err;
    EXPECT_EQ(r.err.rfind("korvelan : ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

TEST(BatchErrors, ProgramEnginesRefuseMoreThanAHundredPoints) {
  // Both engines must refuse on the number of points alone, as the formula and the start are good.
  for (const char* method : {"mc", "lm"}) {
    const auto r = RunKorvelan({"fit", "-", "A*X", "--start", "A=1", "--method", method},
                               HundredAndOnePoints());
    EXPECT_EQ(r.code, kExitMethodRefused) << r.err;
    EXPECT_NE(r.err.find("100 points"), std::string::npos) << r.err;
  }
  // Without --method the fit uses tr, which takes the same 101 points and must find the slope.
  const auto tr =
      RunKorvelan({"fit", "-", "A*X", "--start", "A=1", "--json"}, HundredAndOnePoints());
  EXPECT_EQ(tr.code, kExitOk) << tr.err;
  EXPECT_NEAR(batchtest::JsonNumber(tr.out, "value", batchtest::CoefficientAt(tr.out, 'A')), 2,
              1e-13);
}

TEST(BatchErrors, DoubtfulAndFailedFitsPrintWhatTheyHave) {
  // Two iterations are too few to get from A=1, B=0.1 to the solution near 2 and 0.3. The result
  // is still printed on standard output while the warning goes to standard error, so a caller that
  // reads the JSON also has to look at the status or the exit code.
  const auto doubtful = RunKorvelan({"fit", DataPath("reference.txt"), "A*EXP(B*X)", "--start",
                                     "A=1,B=0.1", "--method", "mc", "--max-iter", "2", "--json"});
  EXPECT_EQ(doubtful.code, kExitDoubtful) << doubtful.err;
  EXPECT_EQ(JsonText(doubtful.out, "status"), "doubtful");
  EXPECT_NE(doubtful.err.find("DOUTEUX"), std::string::npos);
  const auto tr_limit = RunKorvelan({"fit", DataPath("reference.txt"), "A*EXP(B*X)", "--start",
                                     "A=1,B=0.1", "--max-iter", "2", "--json"});
  EXPECT_EQ(tr_limit.code, kExitDoubtful) << tr_limit.err;
  EXPECT_EQ(JsonText(tr_limit.out, "status"), "doubtful");
  // The count printed is the limit itself, which shows that the run was cut short and did not stop
  // by itself.
  EXPECT_EQ(batchtest::JsonNumber(tr_limit.out, "iterations"), 2);

  // LN of a negative number at the start: no fit can begin, for any method.
  for (const char* method : {"tr", "lm", "mc"}) {
    SCOPED_TRACE(method);
    // With A = -1 and positive abscissas, A*X is negative at the first evaluation.
    const auto failed = RunKorvelan({"fit", DataPath("reference.txt"), "LN(A*X)", "--start", "A=-1",
                                     "--method", method, "--json"});
    EXPECT_EQ(failed.code, kExitFitFailed) << failed.err;
    EXPECT_EQ(JsonText(failed.out, "status"), "failed");
    // The coefficient is printed with its starting value, so a failed fit leaves A at -1 and does
    // not show a half-computed number.
    EXPECT_NE(failed.out.find("\"A\": {\"value\": -1,"), std::string::npos) << failed.out;
    EXPECT_NE(failed.err.find("ERREUR FATALE DE CALCUL"), std::string::npos) << failed.err;
  }
}

TEST(BatchErrors, HelpForEachCommandAndTheWordChoosesTheMode) {
  for (const char* command : {"fit", "eval", "plot"}) {
    const auto r = RunKorvelan({command, "--help"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out.rfind(std::string("Utilisation : korvelan ") + command, 0), 0u) << r.out;
    EXPECT_NE(r.out.find("Codes de sortie"), std::string::npos);
    EXPECT_EQ(RunKorvelan({command, "--version"}).out,
              std::string("KORVELAN ") + KORVELAN_VERSION + "\n");
  }
}

}  // namespace
}  // namespace korvelan

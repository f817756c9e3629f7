// What the batch commands do with what is not a normal run: too few points,
// outputs that cannot be written or that are links, standard output that
// cannot be written, inputs that are no data, equal bounds and huge
// iteration counts, mistyped commands, several notes at once.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "BatchTestSupport.h"
#include "batch/BatchExit.h"
#include "batch/BatchReport.h"
#include "editors/ApplicationRecord.h"
#include "formula/Compiler.h"
#include "state/AppState.h"

namespace korvelan {
namespace {

namespace fs = std::filesystem;
using batchtest::DataPath;
using batchtest::JsonNumber;
using batchtest::ReadFile;
using batchtest::RunKorvelan;
using batchtest::RunKorvelanShell;
using namespace korvelan::batch;

// An application file made by the program's own writer: `formula` with
// `coefficients` values (none when empty) and the points (x, 2x) for x = 1..points.
std::string WriteApplication(const batchtest::TempDir& dir, const std::string& name,
                             const std::string& formula, std::vector<double> coefficients,
                             int points) {
  ResetAppState();
  AppState& app = App();
  app.FormulaText = formula;
  app.FunctionMissing = 0;
  app.CoefficientCount = static_cast<int16_t>(coefficients.size());
  app.CoefficientsMissing = coefficients.empty() ? 1 : 0;
  for (size_t k = 0; k < coefficients.size(); ++k) app.Coefficients[k + 1] = coefficients[k];
  app.PointCount = static_cast<int16_t>(points);
  app.PointsMissing = points < 2 ? 1 : 0;
  for (int i = 1; i <= points; ++i) {
    app.PointX[static_cast<size_t>(i)] = i;
    app.PointY[static_cast<size_t>(i)] = 2 * i;
  }
  const ApplicationRecord record = EncodeApplicationRecord(app);
  const std::string path = dir.Path(name);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(record.data()),
             static_cast<std::streamsize>(record.size()));
  return path;
}

struct Refusal {
  const char* what;
  std::vector<std::string> args;
  std::string input;
  int code;
  const char* says;
};

void ExpectRefusals(const std::vector<Refusal>& cases) {
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = RunKorvelan(c.args, c.input);
    EXPECT_EQ(r.code, c.code) << r.err;
    EXPECT_EQ(r.out, "") << "no engine ran, nothing is reported";
    EXPECT_EQ(r.err.rfind("korvelan : ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

TEST(BatchReliability, FewerPointsThanAdjustedCoefficientsAreRefusedBeforeAnyEngine) {
  batchtest::TempDir dir;
  const std::string empty = WriteApplication(dir, "VIDE.GEN", "A*X", {1}, 0);
  std::vector<Refusal> cases;
  for (const char* method : {"tr", "lm", "mc"})
    cases.push_back({method,
                     {"fit", "-", "A*X+B", "--start", "A=1,B=0", "--method", method},
                     "1 2\n",
                     kExitTooFewPoints,
                     "1 point(s) pour 2 coefficients ajustés"});
  cases.push_back({"three coefficients, two points",
                   {"fit", "-", "A*X*X+B*X+C", "--start", "A=1,B=0,C=0"},
                   "1 2\n2 3\n",
                   kExitTooFewPoints,
                   "2 point(s) pour 3 coefficients"});
  cases.push_back({"an application file without points",
                   {"fit", empty},
                   "",
                   kExitTooFewPoints,
                   "n'a aucun point"});
  cases.push_back(
      {"plot --fit",
       {"plot", "-", "--formula", "A*X+B", "--start", "A=1,B=0", "--fit", "-o", dir.Path("g.svg")},
       "1 2\n",
       kExitTooFewPoints,
       "données insuffisantes"});
  ExpectRefusals(cases);
  EXPECT_FALSE(fs::exists(dir.Path("g.svg")));

  // As many points as adjusted coefficients is a fit (ndf 0); a fixed
  // coefficient is not adjusted.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"fit", "-", "A*X+B", "--start", "A=1,B=0"},
        std::vector<std::string>{"fit", "-", "A*X*X+B*X+C", "--start", "A=1,B=0,C=0", "--fix",
                                 "C"}}) {
    const auto r = RunKorvelan(args, "1 2\n2 5\n");
    EXPECT_EQ(r.code, kExitOk) << r.err;
    EXPECT_NE(r.out.find("\nndf 0\n"), std::string::npos) << r.out;
  }
}

TEST(BatchReliability, AnApplicationFileWithoutCoefficientsIsNamed) {
  batchtest::TempDir dir;
  const std::string none = WriteApplication(dir, "SANS.GEN", "A*X+B", {}, 5);
  const std::string other = WriteApplication(dir, "AUTRE.GEN", "A*X+B", {1}, 5);
  ExpectRefusals({
      {"no values",
       {"fit", none},
       "",
       kExitMissingStart,
       "ne contient aucune valeur de coefficient"},
      {"values of another formula",
       {"fit", other},
       "",
       kExitMissingStart,
       "contient 1 coefficient(s) mais sa formule en a 2"},
  });
  const auto given = RunKorvelan({"fit", none, "--start", "A=1,B=0", "--json"});
  EXPECT_EQ(given.code, kExitOk) << given.err;
  EXPECT_NEAR(JsonNumber(given.out, "value", batchtest::CoefficientAt(given.out, 'A')), 2, 1e-12);
}

TEST(BatchReliability, EqualBoundsFixTheCoefficient) {
  const std::string ref = DataPath("reference.txt");
  // The reference: B fixed at 1 by --fix.
  const auto fixed =
      RunKorvelan({"fit", ref, "A*X+B", "--start", "A=1,B=1", "--fix", "B", "--json"});
  ASSERT_EQ(fixed.code, kExitOk) << fixed.err;
  const double a = JsonNumber(fixed.out, "value", batchtest::CoefficientAt(fixed.out, 'A'));
  const struct {
    const char* what;
    std::vector<std::string> more;
  } cases[] = {
      {"with its start", {"--start", "A=1,B=1", "--bounds", "B=1:1"}},
      {"the bounds give the start", {"--start", "A=1", "--bounds", "B=1:1"}},
      {"lm takes them: they are no bounds",
       {"--start", "A=1", "--bounds", "B=1:1", "--method", "lm"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = {"fit", ref, "A*X+B", "--json"};
    args.insert(args.end(), c.more.begin(), c.more.end());
    const auto r = RunKorvelan(args);
    ASSERT_EQ(r.code, kExitOk) << r.err;
    EXPECT_NE(r.out.find("\"B\": {\"value\": 1, \"stderr\": null, \"fixed\": true}"),
              std::string::npos)
        << r.out;
    EXPECT_NEAR(JsonNumber(r.out, "value", batchtest::CoefficientAt(r.out, 'A')), a, 1e-9);
  }
  ExpectRefusals({{"a start outside them",
                   {"fit", ref, "A*X+B", "--start", "A=1,B=2", "--bounds", "B=1:1"},
                   "",
                   kExitBadOption,
                   "hors de ses bornes"}});
}

TEST(BatchReliability, IterationCountsBeyondTheLimitAreRefused) {
  const std::string ref = DataPath("reference.txt");
  std::vector<Refusal> cases;
  for (const char* n : {"2147483647", "2147483648", "1000001", "0", "-1", "1e3"})
    cases.push_back({n,
                     {"fit", ref, "A*X", "--start", "A=1", "--max-iter", n},
                     "",
                     kExitBadOption,
                     "--max-iter"});
  ExpectRefusals(cases);
  const auto most = RunKorvelan({"fit", ref, "A*X", "--start", "A=1", "--max-iter", "1000000"});
  EXPECT_EQ(most.code, kExitOk) << most.err;
}

TEST(BatchReliability, AMistypedCommandIsRefusedAndLeavesNothing) {
  for (const char* word : {"fitt", "plott", "evaluer", "aide", "x"}) {
    SCOPED_TRACE(word);
    batchtest::TempDir dir;
    fs::create_directory(dir.Path("travail"));
    const auto r = RunKorvelanShell({word, "points.txt"}, "</dev/null", dir.Path("travail"));
    EXPECT_EQ(r.code, kExitBadOption);
    EXPECT_NE(r.err.find(std::string("commande inconnue « ") + word + " »"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("fit, eval, plot"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::is_empty(dir.Path("travail")));
  }
  // The program's own parameters still start the full-screen program, which
  // wants a terminal here.
  for (const char* word : {"/s2", "-s", "/silent", "Fit"}) {
    SCOPED_TRACE(word);
    batchtest::TempDir dir;
    const auto r = RunKorvelanShell({word}, "</dev/null", "/tmp");
    EXPECT_EQ(r.err.find("commande inconnue"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("terminal"), std::string::npos) << r.err;
  }
}

// The lines of `text` that begin with `prefix`, without it.
std::vector<std::string> LinesAfter(const std::string& text, const std::string& prefix) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    if (line.rfind(prefix, 0) == 0) lines.push_back(line.substr(prefix.size()));
    at = end + 1;
  }
  return lines;
}

TEST(BatchReliability, EachNoteHasALineOfItsOwn) {
  // Equal ordinates and no degree of freedom: two notes at least.
  const std::vector<std::string> args = {"fit", "-", "A*X+B", "--start", "A=1,B=0"};
  const std::string points = "1 5\n2 5\n";
  const auto text = RunKorvelan(args, points);
  ASSERT_EQ(text.code, kExitOk) << text.err;
  const std::vector<std::string> notes = LinesAfter(text.out, "note ");
  ASSERT_GE(notes.size(), 2u) << text.out;
  EXPECT_EQ(LinesAfter(text.err, "korvelan : "), notes);
  std::vector<std::string> json_args = args;
  json_args.push_back("--json");
  const auto json = RunKorvelan(json_args, points);
  std::string list = "\"notes\": [";
  for (size_t i = 0; i < notes.size(); ++i) list += (i ? ", " : "") + JsonString(notes[i]);
  EXPECT_NE(json.out.find(list + "]"), std::string::npos) << json.out;
  // A fit without notes has an empty list.
  const auto clean = RunKorvelan(
      {"fit", DataPath("reference.txt"), "A*EXP(B*X)", "--start", "A=1,B=0.1", "--json"});
  EXPECT_NE(clean.out.find("\"notes\": []"), std::string::npos) << clean.out;
}

TEST(BatchReliability, StandardOutputThatCannotBeWrittenIsAFailure) {
  const std::string ref = DataPath("reference.txt");
  batchtest::TempDir dir;
  const std::vector<std::string> fit = {"fit", ref, "A*X", "--start", "A=1"};
  const std::vector<std::string> eval = {"eval", "A*X", "2", "A=1"};
  for (const auto& args : {fit, eval}) {
    for (const char* redirection : {">/dev/full", ">&-"}) {
      SCOPED_TRACE(args[0] + " " + redirection);
      const auto r = RunKorvelanShell(args, redirection);
      EXPECT_EQ(r.code, kExitCannotWrite) << r.err;
      EXPECT_NE(r.err.find("Impossible d'écrire la sortie standard"), std::string::npos) << r.err;
    }
  }
  // plot says nothing on standard output: a closed one is no failure, and
  // the picture is not written into descriptor 1 either.
  const auto plot = RunKorvelanShell({"plot", ref, "-o", dir.Path("g.svg")}, ">&-");
  EXPECT_EQ(plot.code, kExitOk) << plot.err;
  EXPECT_EQ(ReadFile(dir.Path("g.svg")).rfind("<?xml", 0), 0u);
}

TEST(BatchReliability, InputsThatAreNotDataAreRefused) {
  batchtest::TempDir dir;
  fs::create_directory(dir.Path("dossier"));
  fs::create_directory(dir.Path("DOSSIER.GEN"));
  {
    std::ofstream long_line(dir.Path("longue.txt"), std::ios::binary);
    long_line << "1 2\n2 4\n" << std::string(70000, '1') << " 3\n";
  }
  const struct {
    const char* what;
    std::string data;
    const char* redirection;
    int code;
    const char* says;
  } cases[] = {
      {"a folder", dir.Path("dossier"), "</dev/null", kExitNoFile, "est un dossier"},
      {"a folder named .GEN", dir.Path("DOSSIER.GEN"), "</dev/null", kExitNoFile, "est un dossier"},
      {"/dev/zero", "/dev/zero", "</dev/null", kExitNoFile, "ni un fichier, ni un tube"},
      {"/dev/urandom", "/dev/urandom", "</dev/null", kExitNoFile, "ni un fichier, ni un tube"},
      {"zeros on standard input", "-", "</dev/zero", kExitBadLine,
       "entrée standard, ligne 1 : ligne trop longue"},
      {"a line too long", dir.Path("longue.txt"), "</dev/null", kExitBadLine,
       "ligne 3 : ligne trop longue"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = RunKorvelanShell({"fit", c.data, "A*X", "--start", "A=1"}, c.redirection);
    EXPECT_EQ(r.code, c.code) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}

TEST(BatchReliability, APipeIsData) {
  batchtest::TempDir dir;
  const std::string fifo = dir.Path("tube");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::thread writer([&] { std::ofstream(fifo) << "1 2\n2 4\n3 6\n"; });
  const auto r = RunKorvelan({"fit", fifo, "A*X", "--start", "A=1", "--json"});
  writer.join();
  EXPECT_EQ(r.code, kExitOk) << r.err;
  EXPECT_EQ(JsonNumber(r.out, "points"), 3);
}

// The largest resident size (KiB) of the processes run so far.
long LargestChildKiB() {
  rusage usage{};
  EXPECT_EQ(getrusage(RUSAGE_CHILDREN, &usage), 0);
  return usage.ru_maxrss;
}

TEST(BatchReliability, MemoryFollowsThePointsNotTheInput) {
  const std::string fit =
      batchtest::Quote(batchtest::Binary()) + " fit - 'A*X' --start A=1 --json >/dev/null";
  const std::string points = "printf '1 2\\n2 4\\n3 6\\n'";
  // The same fit, first alone, then after 128 MiB of comment lines full of
  // commas: what is kept is three points either way, never the input's
  // bytes. (Measured against the small run, whatever a sanitizer adds.)
  ASSERT_EQ(std::system((points + " | " + fit).c_str()), 0);
  const long alone = LargestChildKiB();
  const std::string big =
      "{ yes '# ,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,' | head -c "
      "134217728; " +
      points + "; } | " + fit;
  ASSERT_EQ(std::system(big.c_str()), 0);
  EXPECT_LT(LargestChildKiB() - alone, 32 * 1024);
}

// Every file a batch command writes, by the option that names it.
struct OutputKind {
  const char* what;
  const char* extension;
  std::vector<std::string> args;  // the file's name is added after them
  std::string begins;             // the file's first bytes
  bool same_bytes_each_run;       // a PDF holds its date
};

std::vector<OutputKind> OutputKinds() {
  const std::string ref = DataPath("reference.txt");
  const std::vector<std::string> fit = {"fit", ref, "A*EXP(B*X)", "--start", "A=1,B=0.1"};
  auto with = [](std::vector<std::string> args, std::vector<std::string> more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
  };
  const std::vector<std::string> plot = {"plot",    ref,         "--formula", "A*EXP(B*X)",
                                         "--start", "A=1,B=0.1", "--fit",     "-o"};
  return {
      {"residuals", ".txt", with(fit, {"--residuals"}), "# x y F(x)", true},
      {"coefficients", ".COE", with(fit, {"--save"}), "", true},
      {"application", ".GEN", with(fit, {"--save"}), "", true},
      {"png", ".png", plot, "\x89PNG", true},
      {"svg", ".svg", plot, "<?xml", true},
      {"pdf", ".pdf", plot, "%PDF-", false},
      {"bmp", ".bmp", plot, "BM", true},
  };
}

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(BatchReliability, OutputsReplaceTheirFileWholeAndFollowLinks) {
  for (const OutputKind& kind : OutputKinds()) {
    SCOPED_TRACE(kind.what);
    batchtest::TempDir dir;
    const std::string name = std::string("sortie") + kind.extension;
    std::vector<std::string> args = kind.args;
    args.push_back(dir.Path(name));
    std::ofstream(dir.Path(name)) << "ancien";
    const auto r = RunKorvelan(args);
    ASSERT_EQ(r.code, kExitOk) << r.err;
    const std::string written = ReadFile(dir.Path(name));
    EXPECT_GT(written.size(), 6u);
    EXPECT_EQ(written.rfind(kind.begins, 0), 0u);
    EXPECT_EQ(Names(dir.Path("")), std::vector<std::string>{name}) << "nothing left beside it";

    // Through a link: the file it names is replaced, the link stays.
    fs::create_directory(dir.Path("reel"));
    std::ofstream(dir.Path("reel/" + name)) << "ancien";
    const std::string link = dir.Path(std::string("lien") + kind.extension);
    fs::create_symlink("reel/" + name, link);
    args.back() = link;
    ASSERT_EQ(RunKorvelan(args).code, kExitOk);
    EXPECT_TRUE(fs::is_symlink(link));
    const std::string through = ReadFile(dir.Path("reel/" + name));
    if (kind.same_bytes_each_run)
      EXPECT_TRUE(through == written);
    else
      EXPECT_EQ(through.rfind(kind.begins, 0), 0u);
    EXPECT_EQ(Names(dir.Path("reel")), std::vector<std::string>{name});
  }
}

TEST(BatchReliability, OutputsThatCannotBeWrittenEndInExitNine) {
  for (const OutputKind& kind : OutputKinds()) {
    SCOPED_TRACE(kind.what);
    batchtest::TempDir dir;
    // A full device under the output's name, and a folder.
    const std::string full = dir.Path(std::string("plein") + kind.extension);
    fs::create_symlink("/dev/full", full);
    const std::string folder = dir.Path(std::string("dossier") + kind.extension);
    fs::create_directory(folder);
    const struct {
      std::string path;
      const char* says;
    } targets[] = {{full, "(disque plein)"}, {folder, "(c'est un dossier)"}};
    for (const auto& t : targets) {
      std::vector<std::string> args = kind.args;
      args.push_back(t.path);
      const auto r = RunKorvelan(args);
      EXPECT_EQ(r.code, kExitCannotWrite) << r.err;
      EXPECT_NE(r.err.find("Impossible d'écrire le fichier " + t.path + " " + t.says),
                std::string::npos)
          << r.err;
    }
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_EQ(Names(dir.Path("")).size(), 2u) << "no temporary file is left";
  }
}

}  // namespace
}  // namespace korvelan

// Writes the seed corpora of the fuzz targets into fuzz/corpus/<target>/:
// files the program's own writers make from a few working states, and
// broken variants of them (cut short, counts beyond the tables, odd line
// ends, values at the ends of the range).
//   fuzz_make_seeds <corpus folder> <help file>
// The formula seeds are written by hand and are not touched.

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "editors/ApplicationFile.h"
#include "editors/CoefficientFile.h"
#include "editors/FunctionFile.h"
#include "editors/PointFile.h"
#include "formula/Compiler.h"
#include "frontend/headless/Headless.h"
#include "output/PrinterSetup.h"
#include "platform/Real6.h"
#include "state/AppState.h"
#include "state/StateFiles.h"
#include "state/StateRecord.h"

using namespace korvelan;
namespace fs = std::filesystem;

namespace {

// Set once in main before the first seed is written; Seed puts every target's folder below it.
fs::path g_corpus;

// Creates the target's folder when it is not there and replaces a seed of the same name, so a
// second run refreshes the corpus. Binary mode keeps CR, LF and Ctrl-Z bytes as given on every
// host.
void Seed(const std::string& target, const std::string& name, const std::string& bytes) {
  const fs::path dir = g_corpus / target;
  fs::create_directories(dir);
  std::ofstream(dir / name, std::ios::binary) << bytes;
}

using SeedTable = std::vector<std::pair<const char*, std::string>>;

void Seeds(const std::string& target, const SeedTable& table) {
  for (const auto& [name, bytes] : table) Seed(target, name, bytes);
}

// Reads the whole file byte for byte, with no line-end translation. A file that cannot be opened
// gives an empty string, not an error.
std::string ReadHost(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// ---- working states

struct Work {
  const char* name;
  const char* formula;
  // 0-based here, while the tables of the application state start at 1; SetWork shifts by one.
  std::vector<double> coefficients;
  std::vector<std::pair<double, double>> points;
  bool exponent_display;
};

// The first entry must keep its points, its two coefficients and a formula that compiles: the
// patched state and record seeds and SetFullWork are all built on it.
const Work kWorks[] = {
    {"line", "A*X+B", {2.5, -1}, {{1, 2}, {2, 4.5}, {3, 6.25}}, false},
    {"exp", "A*EXP(-B*X)+C", {10, 0.5, 1e-3}, {{0, 11}, {0.5, 8.7}, {1, 7.1}, {2, 4.8}}, true},
    {"ends",
     "A+B*X+C*X^2+D*X^3+E*SIN(X)+F",
     {1.7014118e38, -1.7014118e38, 2.9e-39, -2.9e-39, 1e-4, 999999.5},
     {{1.7014118e38, -2.9e-39}, {-99999, 999999}, {0.0001, 0.00009999}, {1e-20, -1e20}},
     false},
    {"empty", "", {}, {}, false},
};

// Starts from a reset state, so nothing of the previous work leaks into the next seed.
void SetWork(const Work& w) {
  ResetAppState();
  AppState& app = App();
  app.ExponentDisplay = w.exponent_display;
  app.FormulaText = w.formula;
  // The work without a formula skips the compiler and keeps the coefficient count and
  // FunctionMissing that the reset left.
  if (!app.FormulaText.empty()) {
    int16_t error = 0;
    // The compiler takes the text by reference and may normalise it, and it sets the coefficient
    // count, so the count is not taken from the length of the list.
    CompileFunction(app.FormulaText, app.CoefficientCount, error);
    app.FunctionMissing = 0;
  }
  // Rounding first makes the state hold only values that the 6-byte reals of the files can store.
  for (size_t k = 0; k < w.coefficients.size(); ++k)
    app.Coefficients[k + 1] = RoundToReal6(w.coefficients[k]);
  app.CoefficientFixed[1] = 1;
  // The "missing" flags are 1 when there is nothing, 0 when there is something.
  app.CoefficientsMissing = w.coefficients.empty() ? 1 : 0;
  app.PointCount = static_cast<int16_t>(w.points.size());
  for (size_t i = 0; i < w.points.size(); ++i) {
    app.PointX[i + 1] = RoundToReal6(w.points[i].first);
    app.PointY[i + 1] = RoundToReal6(w.points[i].second);
  }
  app.PointsMissing = w.points.empty() ? 1 : 0;
  app.FitState = w.points.empty() ? 1 : 0;
  app.FitDistance = 0.125;
  app.OdeText1 = "X+Y";
  app.OdeText2 = "Z-Y*X";
  // 255 characters is the most that a one-byte length can count.
  app.OdeTextN = std::string(255, 'A');
  app.OdeOrder = 3;
}

// A full table: 100 points, six coefficients, the longest formula.
void SetFullWork() {
  // Gives the flags, equations and first two coefficients; the lines below override the formula,
  // the counts and the points.
  SetWork(kWorks[0]);
  AppState& app = App();
  app.FormulaText = "A+B*X+C*X^2+D*X^3+E*X^4+F*X^5";
  // Pads the 29 characters with spaces to the stored limit. The written formula must stay within
  // that limit, or the unsigned subtraction would wrap round. The text is not compiled here, which
  // is why the next line sets the count by hand.
  app.FormulaText += std::string(kStoredFormulaLength - app.FormulaText.size(), ' ');
  app.CoefficientCount = 6;
  app.PointCount = kMaxPoints;
  for (int i = 1; i <= kMaxPoints; ++i) {
    // Runs from (0.37, -1234.5) up to (37, -123450) at point 100.
    app.PointX[i] = RoundToReal6(i * 0.37);
    app.PointY[i] = RoundToReal6(-i * 1234.5);
  }
}

// Overwrites bytes in a copy and never changes its length: patch bytes that would fall past the
// end are dropped. Two-byte counts are given low byte first, so {101, 0} is 101 and {0xFF, 0xFF}
// is -1.
std::string Patched(std::string bytes, size_t offset, std::initializer_list<uint8_t> patch) {
  for (uint8_t b : patch)
    if (offset < bytes.size()) bytes[offset++] = static_cast<char>(b);
  return bytes;
}

// ---- per target

void StateSeeds(HeadlessPc& pc) {
  // Keeps the bytes of the first work, the base of all the cut and patched variants below.
  std::string first;
  auto save = [&](const std::string& name) {
    // Rewrites the same two files on every call, so they are read back at once. The seed is the
    // state file followed directly by the equation file.
    SaveState();
    const std::string both =
        ReadHost(pc.HostFile(kStateFileName)) + ReadHost(pc.HostFile(kEquationFileName));
    Seed("state_record", name, both);
    return both;
  };
  for (const Work& w : kWorks) {
    SetWork(w);
    const std::string both = save(std::string(w.name) + ".bin");
    if (first.empty()) first = both;
  }
  SetFullWork();
  save("full.bin");
  // One byte less than the state record; the next seed ends exactly where the equation file would
  // begin.
  Seed("state_record", "short.bin", first.substr(0, 1403));
  Seed("state_record", "state-only.bin", first.substr(0, 1404));
  Seed("state_record", "points-101.bin", Patched(first, 12, {101, 0}));
  Seed("state_record", "points-neg.bin", Patched(first, 12, {0xFF, 0xFF}));
  Seed("state_record", "coefficients-7.bin", Patched(first, 10, {7, 0}));
  Seed("state_record", "formula-255.bin", Patched(first, 1266, {255}));
  Seed("state_record", "drive-z.bin", Patched(first, 1368, {'z'}));
  // A first byte of 0 makes the 6-byte real 0 whatever the other five hold, so this value would be
  // written back as six zeros. The next seed has every bit set, the largest magnitude with a
  // negative sign, 600 bytes further on: the width of 100 reals.
  Seed("state_record", "zero-exponent.bin", Patched(first, 18, {0, 1, 2, 3, 4, 0x85}));
  Seed("state_record", "top-exponent.bin", Patched(first, 618, {255, 255, 255, 255, 255, 0xFF}));
  // Offsets into the equation part are counted from 1404, the length of the state record before
  // it.
  Seed("state_record", "equation-short.bin", first.substr(0, 1404 + 769));
  Seed("state_record", "equation-255.bin", Patched(first, 1404 + 512, {255}));
}

void PointSeeds(HeadlessPc& pc) {
  for (const Work& w : kWorks) {
    SetWork(w);
    // A table without points is left to the handwritten count-0.dat.
    if (w.points.empty()) continue;
    WritePointFile("SEED.DAT");
    Seed("point_file", std::string(w.name) + ".dat", ReadHost(pc.HostFile("SEED.DAT")));
  }
  SetFullWork();
  WritePointFile("SEED.DAT");
  Seed("point_file", "full.dat", ReadHost(pc.HostFile("SEED.DAT")));
  // Handwritten files for what the writer does not produce. The count line is tried at 0, at 101
  // (one above the limit), malformed, and larger than the number of lines that follow. Literals
  // are split after \x1a because a following digit would be read as part of the hex escape.
  Seeds("point_file", {
                          {"lf.dat", "  2\n1 2\n3 4\n"},
                          {"cr.dat", "  2\r1 2\r3 4"},
                          {"ctrl-z.dat",
                           "  3\r\n1 2\r\n\x1a"
                           "3 4\r\n5 6\r\n"},
                          {"count-0.dat", "  0\r\n"},
                          {"count-101.dat", "101\r\n1 2\r\n"},
                          {"count-short.dat", "  5\r\n1 2\r\n3 4\r\n"},
                          {"count-bad.dat", "12a\r\n"},
                          {"count-long.dat", "0100\r\n1 2\r\n"},
                          {"blank-lines.dat", "  2\r\n\r\n   \r\n"},
                          {"one-number.dat", "  1\r\n   -2.5E-3\r\n"},
                          {"comma.dat", "  1\r\n1,5 2\r\n"},
                          {"top.dat", "  1\r\n1.7014118E38 -1.7014118E38\r\n"},
                          {"shown-top.dat", "  1\r\n1.701412E+38 2.9E-39\r\n"},
                          {"long-line.dat", "  1\r\n" + std::string(100, '1') + " 2\r\n"},
                          {"tab.dat", "  1\r\n1\t2\r\n"},
                          {"hex-count.dat", "$2\r\n1 2\r\n3 4\r\n"},
                          {"empty.dat", ""},
                      });
}

struct RecordFiles {
  std::string coe, fon, gen;
};

// The three record files of the working state, as the program writes them.
RecordFiles WriteRecordFiles(HeadlessPc& pc) {
  // All three files come from the same current state and are overwritten on each call, so the
  // caller must set the work first.
  WriteCoefficientFile("SEED.COE");
  WriteFunctionFile("SEED.FON");
  WriteApplicationFile("SEED.GEN");
  return {ReadHost(pc.HostFile("SEED.COE")), ReadHost(pc.HostFile("SEED.FON")),
          ReadHost(pc.HostFile("SEED.GEN"))};
}

void RecordSeeds(HeadlessPc& pc) {
  for (const Work& w : kWorks) {
    SetWork(w);
    const RecordFiles files = WriteRecordFiles(pc);
    Seed("records", std::string(w.name) + ".coe", files.coe);
    Seed("records", std::string(w.name) + ".fon", files.fon);
    Seed("records", std::string(w.name) + ".gen", files.gen);
  }
  SetFullWork();
  Seed("records", "full.gen", WriteRecordFiles(pc).gen);
  // Goes back from the full table to the small work, so that the variants below differ from a
  // plain record only in the patched bytes.
  SetWork(kWorks[0]);
  const auto [coe, fon, gen] = WriteRecordFiles(pc);
  // The coefficient record is 50 bytes: this is one short, the next one too long.
  Seed("records", "coe-short.bin", coe.substr(0, 49));
  Seed("records", "coe-long.bin", coe + "x");
  Seed("records", "coe-count-7.bin", Patched(coe, 0, {7, 0}));
  // Offset 38 holds the first coefficient's flag, for which the decoder takes only 0 or 1.
  Seed("records", "coe-flag-2.bin", Patched(coe, 38, {2, 0}));
  Seed("records", "fon-short.bin", fon.substr(0, 155));
  Seed("records", "fon-count-7.bin", Patched(fon, 102, {7, 0}));
  // A count within range that disagrees with the formula: A*X+B has two coefficients. It passes
  // the record decoder and reaches the comparison with the compiler's count.
  Seed("records", "fon-count-3.bin", Patched(fon, 102, {3, 0}));
  Seed("records", "fon-length-200.bin", Patched(fon, 0, {200}));
  // Offset 0 is the length byte, so the text starts at 1 and A*X+B becomes A**+B with its length
  // unchanged.
  Seed("records", "fon-bad-formula.bin", Patched(fon, 1, {'A', '*', '*'}));
  Seed("records", "gen-short.bin", gen.substr(0, 1370));
  Seed("records", "gen-points-101.bin", Patched(gen, 12, {101, 0}));
  Seed("records", "gen-coefficients-7.bin", Patched(gen, 10, {7, 0}));
  // One more than the 101 characters the formula field has room for.
  Seed("records", "gen-length-102.bin", Patched(gen, 1262, {102}));
  Seed("records", "gen-zero-exponent.bin", Patched(gen, 14, {0, 9, 9, 9, 9, 9}));
}

void TextSeeds(HeadlessPc& pc, const std::string& help_file) {
  LoadPrinterSetup();  // no confprin.def yet: the defaults are written
  // Must follow LoadPrinterSetup, which creates the file read here.
  const std::string printer = ReadHost(pc.HostFile(kPrinterSetupFileName));
  Seed("text_files", "confprin.def", printer);
  Seed("text_files", "KORVELAN.AID", ReadHost(help_file));
  std::string page;
  // Twenty complete lines; page-and-one.txt adds a 21st that has no line end.
  for (int i = 1; i <= 20; ++i) page += "ligne " + std::to_string(i) + "\r\n";
  Seeds("text_files", {
                          {"one-page.txt", page},
                          {"page-and-one.txt", page + "fin"},
                          {"lf.txt", "a\nb\n\nc"},
                          {"cr.txt", "a\rb\r\rc\r"},
                          {"ctrl-z.txt",
                           "a\r\nb\x1a"
                           "c\r\n"},
                          {"long-line.txt", std::string(200, 'x') + "\r\n" + std::string(80, 'y')},
                          {"controls.txt", "\a\b\t\x01\xff\r\n"},
                          {"short-printer.def", "\x1b@\r\n"},
                          {"empty.txt", ""},
                      });
}

void KeySeeds() {
  // Terminal input as raw bytes, with sequences broken off in the middle: cut.bin stops inside its
  // parameters, and utf8.bin ends on the first byte of a two-byte character. backspace.bin is
  // built with an explicit length because a plain literal would stop at its NUL.
  Seeds("key_decoder",
        {
            {"text.bin", "abc 123\r"},
            {"arrows.bin", "\x1b[A\x1b[B\x1b[C\x1b[D\x1bOA"},
            {"alt-f4.bin", "\x1b[1;3S"},
            {"function-keys.bin", "\x1bOP\x1b[15~\x1b[24;2~\x1b[25~"},
            {"rxvt.bin", "\x1b[2$\x1b[3^\x1b[a\x1bOa"},
            {"sgr-mouse.bin", "\x1b[<0;10;5M\x1b[<0;10;5m\x1b[<32;11;5M\x1b[<64;1;1M"},
            {"x10-mouse.bin", "\x1b[M !!\x1b[M#!!"},
            {"answers.bin", "\x1b[?62;4;22c\x1b[6;16;8t"},
            {"utf8.bin", "\xc3\xa9\xe2\x94\x80\xf0\x9f\x98\x80\xc3"},
            {"alt-keys.bin",
             "\x1b"
             "a\x1b\x1b[A\x1bx\x1b\xc3\xa9"},
            {"modify-other-keys.bin", "\x1b[27;3;97~\x1b[97;3u\x1b[97;1u"},
            {"paste.bin", "\x1b[200~paste\x1b[201~"},
            {"cut.bin", "\x1b[1;"},
            {"lone-esc.bin", "\x1b"},
            {"backspace.bin", std::string("\x7f\x08\x00\x09", 4)},
            {"long-csi.bin", "\x1b[" + std::string(70, '1') + "~"},
        });
}

void NumberSeeds() {
  // Every text goes through all the checks of the target, numbers and paths alike. $FFFF reads as
  // -1 and -$8000 as -32768. pattern-name.txt has a NUL between pattern and name, hence its
  // explicit length of 15. doubles.bin holds two little-endian doubles, 1.0 and about 3.4E38; the
  // second lies beyond the 6-byte range and must saturate.
  Seeds("number_syntax",
        {
            {"real.txt", "1.5"},
            {"real-exp.txt", "  -2.5E-3"},
            {"real-top.txt", "1.7014118E38"},
            {"real-shown-top.txt", "1.701412E+38"},
            {"real-small.txt", "2.9E-39"},
            {"real-below.txt", "1E-45"},
            {"real-long.txt", "0.000000000000000000000000000000000000000001234567890123456789E40"},
            {"real-bad.txt", "12,5"},
            {"real-dot.txt", ".5"},
            {"integer.txt", "  -32768"},
            {"hex.txt", "$FFFF"},
            {"hex-neg.txt", "-$8000"},
            {"hex-long.txt", "$00000001"},
            {"name.txt", "ESSAI.DAT"},
            {"dot-file.txt", ".PROFILE"},
            {"wildcard.txt", "A*B.DAT"},
            {"pattern-name.txt", std::string("*.DAT\0essai.dat", 15)},
            {"climb.txt", "C:\\..\\..\\ESSAI.DAT"},
            {"sub-climb.txt", "SUB\\DEEP\\..\\..\\..\\X"},
            {"host-path.txt", "/etc/passwd"},
            {"deep.txt", "C:\\SUB\\DEEP\\X.COE"},
            {"other-drive.txt", "B:ESSAI.DAT"},
            {"search.txt", "C:\\SUB\\*.*"},
            {"doubles.bin",
             std::string("\x00\x00\x00\x00\x00\x00\xf0\x3f\xff\xff\xff\xff\xff\xff\xef\x47", 16)},
        });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: fuzz_make_seeds <corpus folder> <help file>\n";
    return 2;
  }
  // Must come before the first seed function, since Seed builds its paths from it.
  g_corpus = argv[1];
  // Provides the drive folder that the program's writers fill and HostFile reads from; the key and
  // number seeds do without it.
  HeadlessPc pc;
  StateSeeds(pc);
  PointSeeds(pc);
  RecordSeeds(pc);
  TextSeeds(pc, argv[2]);
  KeySeeds();
  NumberSeeds();
  return 0;
}

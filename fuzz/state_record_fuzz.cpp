// libFuzzer target over the state file "FONC-DE.F" and the equation file
// "EQUADIF.DEF" as the program reads them at start-up.
//
// The input is the state file; the equation file is what follows its first
// 1404 bytes (the whole input when there is nothing more), so a seed is the
// two files the program saved, one after the other. Both go into drive C:
// and are read by ReadStateFiles through the DOS file layer.
//
// Properties: what is taken is what the records say (within the counts), or
// the empty state for a short record or counts beyond the tables; every
// count in range, every value a storable 6-byte real, the drive a letter
// A..E; writing the state back gives the record read except the bytes the
// program rewrites (the reserved flag, the drive, a formula length beyond
// its field, the reals of value 0); saving and reading the saved files again
// gives the same state, and the folder holds the two files and nothing else.

#include <array>
#include <filesystem>
#include <set>

#include "FuzzSupport.h"
#include "state/StateFiles.h"
#include "state/StateRecord.h"

using namespace korvelan;
using namespace korvelan::fuzz;

namespace {

constexpr size_t kReal6Size = 6;
constexpr size_t kFlagSize = 2;

using StateBytes = std::array<uint8_t, kStateRecordSize>;

size_t PointXAt(int i) {
  return state_offset::kPointX + kReal6Size * (i - 1);
}
size_t PointYAt(int i) {
  return state_offset::kPointY + kReal6Size * (i - 1);
}
size_t CoefficientAt(int k) {
  return state_offset::kCoefficients + kReal6Size * (k - 1);
}
size_t FixedAt(int k) {
  return state_offset::kCoefficientFixed + kFlagSize * (k - 1);
}

char ExpectedDrive(uint8_t byte) {
  if (byte >= 'a' && byte <= 'e') return static_cast<char>(byte - 'a' + 'A');
  if (byte >= 'A' && byte <= 'E') return static_cast<char>(byte);
  return 'C';
}

void CheckInvariants(const AppState& s) {
  Require(s.PointCount >= 0 && s.PointCount <= kMaxPoints);
  Require(s.CoefficientCount >= 0 && s.CoefficientCount <= kMaxCoefficients);
  Require(s.DefaultDrive >= 'A' && s.DefaultDrive <= 'E');
  Require(s.ReservedFlag == 1);
  Require(s.FormulaText.size() <= kStoredFormulaLength);
  for (int i = 1; i <= s.PointCount; ++i)
    Require(StorableValue(s.PointX[i]) && StorableValue(s.PointY[i]));
  for (int k = 1; k <= s.CoefficientCount; ++k) Require(StorableValue(s.Coefficients[k]));
  Require(StorableValue(s.FitDistance));
}

void CheckEmpty(const AppState& s) {
  Require(s.FunctionMissing == 1 && s.CoefficientsMissing == 1 && s.PointsMissing == 1);
  Require(s.FitState == 1 && s.PointCount == 0 && s.CoefficientCount == 0);
  Require(s.FormulaText.empty() && s.DefaultDrive == 'C' && s.FitDistance == 0);
  for (int k = 1; k <= kMaxCoefficients; ++k)
    Require(s.Coefficients[k] == 1.0 && s.CoefficientFixed[k] == 0);
  for (uint8_t b : s.StateRecord) Require(b == 0);
}

// The items taken are the record's, and the record the program would write
// back is the one read, but for the bytes it rewrites.
void CheckTaken(const StateBytes& r, AppState& s) {
  Require(s.FunctionMissing == GetInt16(r, state_offset::kFunctionMissing));
  Require(s.CoefficientsMissing == GetInt16(r, state_offset::kCoefficientsMissing));
  Require(s.PointsMissing == GetInt16(r, state_offset::kPointsMissing));
  Require(s.FitState == GetInt16(r, state_offset::kFitState));
  Require(s.PointCount == GetInt16(r, state_offset::kPointCount));
  Require(s.CoefficientCount == GetInt16(r, state_offset::kCoefficientCount));
  const size_t length = std::min<size_t>(r[state_offset::kFormulaText], kStoredFormulaLength);
  Require(s.FormulaText ==
          std::string(reinterpret_cast<const char*>(&r[state_offset::kFormulaText + 1]), length));
  Require(s.DefaultDrive == ExpectedDrive(r[state_offset::kDefaultDrive]));
  for (int i = 1; i <= s.PointCount; ++i)
    Require(s.PointX[i] == GetReal6(r, PointXAt(i)) && s.PointY[i] == GetReal6(r, PointYAt(i)));
  for (int k = 1; k <= s.CoefficientCount; ++k) {
    Require(s.Coefficients[k] == GetReal6(r, CoefficientAt(k)));
    Require(s.CoefficientFixed[k] == GetInt16(r, FixedAt(k)));
  }
  Require(s.FitDistance == GetReal6(r, state_offset::kFitDistance));

  StateBytes expected = r;
  PutInt16(expected, state_offset::kReservedFlag, 1);
  expected[state_offset::kDefaultDrive] = static_cast<uint8_t>(s.DefaultDrive);
  expected[state_offset::kFormulaText] = static_cast<uint8_t>(length);
  for (int i = 1; i <= s.PointCount; ++i) {
    CanonicalReal6(expected, PointXAt(i));
    CanonicalReal6(expected, PointYAt(i));
  }
  for (int k = 1; k <= s.CoefficientCount; ++k) CanonicalReal6(expected, CoefficientAt(k));
  CanonicalReal6(expected, state_offset::kFitDistance);
  RefreshStateRecord(s);
  Require(s.StateRecord == expected);
}

std::string TextField(std::span<const uint8_t> r, size_t offset) {
  return std::string(reinterpret_cast<const char*>(&r[offset + 1]), r[offset]);
}

void CheckEquations(std::span<const uint8_t> file, const AppState& s) {
  if (file.size() < kEquationRecordSize) {
    Require(s.OdeText1.empty() && s.OdeText2.empty() && s.OdeTextN.empty() && s.OdeOrder == 0);
    return;
  }
  Require(s.OdeText1 == TextField(file, equation_offset::kOdeText1));
  Require(s.OdeText2 == TextField(file, equation_offset::kOdeText2));
  Require(s.OdeTextN == TextField(file, equation_offset::kOdeTextN));
  Require(s.OdeOrder == GetInt16(file, equation_offset::kOdeOrder));
  // Written back: the same texts, the unused tails of the fields zero.
  std::array<uint8_t, kEquationRecordSize> expected{};
  for (size_t offset :
       {equation_offset::kOdeText1, equation_offset::kOdeText2, equation_offset::kOdeTextN})
    std::copy_n(file.begin() + offset, 1 + file[offset], expected.begin() + offset);
  PutInt16(expected, equation_offset::kOdeOrder, s.OdeOrder);
  Require(MakeEquationRecord(s) == expected);
}

void RequireSameItems(const AppState& a, const AppState& b) {
  Require(a.FunctionMissing == b.FunctionMissing && a.CoefficientsMissing == b.CoefficientsMissing);
  Require(a.PointsMissing == b.PointsMissing && a.FitState == b.FitState);
  Require(a.PointCount == b.PointCount && a.CoefficientCount == b.CoefficientCount);
  Require(a.FormulaText == b.FormulaText && a.DefaultDrive == b.DefaultDrive);
  for (int i = 1; i <= a.PointCount; ++i)
    Require(a.PointX[i] == b.PointX[i] && a.PointY[i] == b.PointY[i]);
  for (int k = 1; k <= a.CoefficientCount; ++k)
    Require(a.Coefficients[k] == b.Coefficients[k] &&
            a.CoefficientFixed[k] == b.CoefficientFixed[k]);
  Require(a.FitDistance == b.FitDistance && a.StateRecord == b.StateRecord);
  Require(a.OdeText1 == b.OdeText1 && a.OdeText2 == b.OdeText2 && a.OdeTextN == b.OdeTextN);
  Require(a.OdeOrder == b.OdeOrder);
}

std::set<std::string> FolderEntries() {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(Pc().dir()))
    names.insert(entry.path().filename().string());
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Pc();
  const std::span<const uint8_t> input(data, size);
  const std::span<const uint8_t> equations =
      size > kStateRecordSize ? input.subspan(kStateRecordSize) : input;
  PlaceFile(kStateFileName, input);
  PlaceFile(kEquationFileName, equations);

  ResetAppState();
  AppState& app = App();
  ReadStateFiles(app);
  CheckInvariants(app);
  StateBytes record{};
  if (size >= kStateRecordSize) std::copy_n(data, kStateRecordSize, record.begin());
  const int16_t points = GetInt16(record, state_offset::kPointCount);
  const int16_t coefficients = GetInt16(record, state_offset::kCoefficientCount);
  const bool usable = size >= kStateRecordSize && points >= 0 && points <= kMaxPoints &&
                      coefficients >= 0 && coefficients <= kMaxCoefficients;
  if (usable) {
    CheckTaken(record, app);
  } else {
    CheckEmpty(app);
  }
  CheckEquations(equations, app);

  // Saved and read again: the same state, and only the two files.
  SaveState();
  Require(HostFileBytes(kStateFileName) ==
          std::string(app.StateRecord.begin(), app.StateRecord.end()));
  Require(FolderEntries() ==
          std::set<std::string>{std::string(kStateFileName), std::string(kEquationFileName)});
  AppState again;
  ReadStateFiles(again);
  RequireSameItems(app, again);
  return 0;
}

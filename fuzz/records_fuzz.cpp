// libFuzzer target over the records of the coefficient (".COE", 50 bytes),
// function (".FON", 156 bytes) and application (".GEN", 1371 bytes) files.
//
// The input is put into drive C: as each of the three files and read by the
// program's loaders through the DOS file layer, from a known working state
// (a formula with two coefficients, three points). Properties:
// - a record the decoder takes has its counts in range, the coefficient
//   flags 0 or 1, and encodes back to the bytes read, but for what the
//   writer always writes as zeros (elements beyond the counts, the unused
//   tail of the formula, reals of value 0, the application's last bytes);
// - a load that succeeds leaves exactly what the record says (the formula as
//   the compiler normalises it), every count in range and every value a
//   storable 6-byte real, and what it took, written by the program's writer
//   and loaded again, is the same work;
// - a load that fails changes nothing, the compiled formula included.

#include <algorithm>
#include <array>

#include "FuzzSupport.h"
#include "editors/ApplicationFile.h"
#include "editors/ApplicationRecord.h"
#include "editors/CoefficientFile.h"
#include "editors/CoefficientRecord.h"
#include "editors/FunctionFile.h"
#include "editors/FunctionRecord.h"
#include "formula/CompiledFormula.h"
#include "formula/Compiler.h"
#include "state/StateRecord.h"

using namespace korvelan;
using namespace korvelan::fuzz;

namespace {

constexpr size_t kReal6Size = 6;
constexpr size_t kFlagSize = 2;

// The working state every load starts from.
void SetUpWork() {
  ResetAppState();
  AppState& app = App();
  app.FormulaText = "A*X+B";
  app.FunctionMissing = 0;
  app.CoefficientsMissing = 0;
  app.FitState = 0;
  int16_t error = 0;
  CompileFunction(app.FormulaText, app.CoefficientCount, error);
  Require(error == 0 && app.CoefficientCount == 2);
  app.Coefficients = {0, 2.5, -1, 3, 4, 5, 6};
  app.CoefficientFixed = {0, 1, 0, 1, 0, 1, 0};
  app.PointCount = 3;
  for (int i = 1; i <= kMaxPoints; ++i) {
    app.PointX[i] = i;
    app.PointY[i] = -i;
  }
}

bool SameWork(const AppState& a, const AppState& b) {
  return a.FormulaText == b.FormulaText && a.FunctionMissing == b.FunctionMissing &&
         a.CoefficientsMissing == b.CoefficientsMissing && a.PointsMissing == b.PointsMissing &&
         a.FitState == b.FitState && a.ReservedFlag == b.ReservedFlag &&
         a.CoefficientCount == b.CoefficientCount && a.PointCount == b.PointCount &&
         a.Coefficients == b.Coefficients && a.CoefficientFixed == b.CoefficientFixed &&
         a.PointX == b.PointX && a.PointY == b.PointY && a.DefaultDrive == b.DefaultDrive;
}

bool SameCode(const CompiledFormula& a, const CompiledFormula& b) {
  if (a.CodeLength != b.CodeLength || a.ConstantCount != b.ConstantCount) return false;
  for (int i = 1; i <= a.CodeLength; ++i)
    if (a.Codes[i] != b.Codes[i]) return false;
  for (int i = 1; i <= a.ConstantCount; ++i)
    if (a.Constants[i] != b.Constants[i]) return false;
  return true;
}

void CheckInvariants(const AppState& app) {
  Require(app.CoefficientCount >= 0 && app.CoefficientCount <= kMaxCoefficients);
  Require(app.PointCount >= 0 && app.PointCount <= kMaxPoints);
  Require(app.FormulaText.size() <= kStoredFormulaLength);
  for (int k = 1; k <= app.CoefficientCount; ++k) Require(StorableValue(app.Coefficients[k]));
  for (int i = 1; i <= app.PointCount; ++i)
    Require(StorableValue(app.PointX[i]) && StorableValue(app.PointY[i]));
}

// Runs one load from the work (with `count` coefficients when it is not
// -1); a failure must leave the work and the compiled formula as they were.
template <typename Load>
int16_t LoadFromWork(Load load, int16_t ok, int16_t count = -1) {
  SetUpWork();
  if (count >= 0) App().CoefficientCount = count;
  const AppState before = App();
  const CompiledFormula code = TheCompiledFormula();
  const int16_t error = load();
  if (error != ok) {
    Require(SameWork(App(), before));
    Require(SameCode(TheCompiledFormula(), code));
  } else {
    CheckInvariants(App());
  }
  return error;
}

// What a load took, written by the program's writer and loaded again, is
// the same work.
template <typename Write, typename Read>
void RequireWrittenReadsBack(Write write, Read read, int16_t ok) {
  const AppState loaded = App();
  Require(write() == DataFileWrite::kWritten);
  Require(read() == ok);
  Require(SameWork(App(), loaded));
}

template <size_t N>
std::array<uint8_t, N> FirstRecord(std::span<const uint8_t> input) {
  std::array<uint8_t, N> record{};
  std::copy_n(input.begin(), std::min(N, input.size()), record.begin());
  return record;
}

// The string field as the writer leaves it: the length byte and the text,
// zeros after.
void CanonicalText(std::span<uint8_t> record, size_t offset) {
  const size_t length = record[offset];
  for (size_t i = offset + 1 + length; i <= offset + kStoredFormulaLength; ++i) record[i] = 0;
}

void ZeroFrom(std::span<uint8_t> record, size_t first, size_t end) {
  std::fill(record.begin() + first, record.begin() + end, 0);
}

// The items a function file and an application file both hold.
template <typename Contents>
void PutFunctionItems(const Contents& c, AppState& state) {
  state.FormulaText = c.FormulaText;
  state.CoefficientCount = c.CoefficientCount;
  state.Coefficients = c.Coefficients;
  state.CoefficientFixed = c.CoefficientFixed;
  state.FunctionMissing = c.FunctionMissing;
  state.CoefficientsMissing = c.CoefficientsMissing;
}

void RequireCoefficientsTaken(int n, const CoefficientValues& values,
                              const CoefficientFlags& flags) {
  const AppState& app = App();
  for (int k = 1; k <= n; ++k)
    Require(app.Coefficients[k] == values[k] && app.CoefficientFixed[k] == flags[k]);
}

// ---- coefficients

void CheckCoefficients(std::span<const uint8_t> input) {
  CoefficientRecord record = FirstRecord<kCoefficientRecordSize>(input);
  const int16_t n = GetInt16(record, 0);
  bool flags_ok = true;
  for (int k = 1; k <= n && k <= kMaxCoefficients; ++k) {
    const int16_t flag = GetInt16(record, 38 + kFlagSize * (k - 1));
    flags_ok = flags_ok && (flag == 0 || flag == 1);
  }
  const bool valid = n >= 0 && n <= kMaxCoefficients && flags_ok;
  DecodedCoefficients decoded;
  Require(DecodeCoefficientRecord(record, decoded) == valid);
  if (valid) {
    Require(decoded.n == n);
    CoefficientRecord canonical = record;
    for (int k = 1; k <= n; ++k) CanonicalReal6(canonical, 2 + kReal6Size * (k - 1));
    ZeroFrom(canonical, 2 + kReal6Size * n, 38);
    ZeroFrom(canonical, 38 + kFlagSize * n, kCoefficientRecordSize);
    Require(EncodeCoefficientRecord(decoded.n, decoded.values, decoded.flags) == canonical);
  }

  PlaceFile("IN.COE", input);
  // A file with the count of F gets past the count check.
  const int16_t error = LoadFromWork([] { return ReadCoefficientFile("IN.COE"); },
                                     coefficient_file::kOk, valid ? n : -1);
  Require(error >= coefficient_file::kOk && error <= coefficient_file::kMismatch &&
          error != coefficient_file::kMissing);
  if (input.size() < kCoefficientRecordSize) Require(error == coefficient_file::kBadRecord);
  if (error != coefficient_file::kOk) return;
  Require(valid);
  const AppState& app = App();
  Require(app.CoefficientCount == n && app.FitState == 1);
  RequireCoefficientsTaken(n, decoded.values, decoded.flags);
  RequireWrittenReadsBack([] { return WriteCoefficientFile("OUT.COE"); },
                          [] { return ReadCoefficientFile("OUT.COE"); }, coefficient_file::kOk);
}

// ---- function

namespace fon {
constexpr size_t kCount = 102;
constexpr size_t kValues = 104;
constexpr size_t kFlags = 140;
constexpr size_t kFunctionMissing = 152;
}  // namespace fon

void CheckFunction(std::span<const uint8_t> input) {
  FunctionRecord record = FirstRecord<kFunctionRecordSize>(input);
  const int16_t n = GetInt16(record, fon::kCount);
  const bool valid = n >= 0 && n <= kMaxCoefficients && record[0] <= kStoredFormulaLength;
  FunctionContents contents;
  Require(DecodeFunctionRecord(record, contents) == valid);
  if (valid) {
    AppState state;
    PutFunctionItems(contents, state);
    FunctionRecord canonical = record;
    CanonicalText(canonical, 0);
    for (int k = 1; k <= n; ++k) CanonicalReal6(canonical, fon::kValues + kReal6Size * (k - 1));
    ZeroFrom(canonical, fon::kValues + kReal6Size * n, fon::kFlags);
    ZeroFrom(canonical, fon::kFlags + kFlagSize * n, fon::kFunctionMissing);
    Require(EncodeFunctionRecord(state) == canonical);
  }

  PlaceFile("IN.FON", input);
  const int16_t error = LoadFromWork([] { return ReadFunctionFile("IN.FON"); }, function_file::kOk);
  Require(error >= function_file::kOk && error <= function_file::kMismatch &&
          error != function_file::kMissing);
  if (input.size() < kFunctionRecordSize) Require(error == function_file::kBadRecord);
  if (error != function_file::kOk) return;
  Require(valid);
  std::string text = contents.FormulaText;
  int16_t count = -1;
  int16_t compile_error = -1;
  CompileFunction(text, count, compile_error);
  Require(compile_error == 0 && count == n);
  const AppState& app = App();
  Require(app.FormulaText == text && app.CoefficientCount == n && app.FitState == 1);
  Require(app.FunctionMissing == contents.FunctionMissing &&
          app.CoefficientsMissing == contents.CoefficientsMissing);
  RequireCoefficientsTaken(n, contents.Coefficients, contents.CoefficientFixed);
  RequireWrittenReadsBack([] { return WriteFunctionFile("OUT.FON"); },
                          [] { return ReadFunctionFile("OUT.FON"); }, function_file::kOk);
}

// ---- application

namespace gen {
constexpr size_t kCoefficientCount = 10;
constexpr size_t kPointCount = 12;
constexpr size_t kPointX = 14;
constexpr size_t kPointY = 614;
constexpr size_t kCoefficients = 1214;
constexpr size_t kFlags = 1250;
constexpr size_t kFormula = 1262;
constexpr size_t kUnused = 1365;
}  // namespace gen

void CheckApplication(std::span<const uint8_t> input) {
  ApplicationRecord record = FirstRecord<kApplicationRecordSize>(input);
  const int16_t n = GetInt16(record, gen::kCoefficientCount);
  const int16_t points = GetInt16(record, gen::kPointCount);
  const bool valid = n >= 0 && n <= kMaxCoefficients && points >= 0 && points <= kMaxPoints &&
                     record[gen::kFormula] <= kStoredFormulaLength;
  ApplicationContents contents;
  Require(DecodeApplicationRecord(record, contents) == valid);
  if (valid) {
    AppState state;
    PutFunctionItems(contents, state);
    state.PointsMissing = contents.PointsMissing;
    state.FitState = contents.FitState;
    state.ReservedFlag = contents.ReservedFlag;
    state.PointCount = contents.PointCount;
    state.PointX = contents.PointX;
    state.PointY = contents.PointY;
    state.DefaultDrive = contents.DefaultDrive;
    ApplicationRecord canonical = record;
    for (int i = 1; i <= points; ++i) {
      CanonicalReal6(canonical, gen::kPointX + kReal6Size * (i - 1));
      CanonicalReal6(canonical, gen::kPointY + kReal6Size * (i - 1));
    }
    ZeroFrom(canonical, gen::kPointX + kReal6Size * points, gen::kPointY);
    ZeroFrom(canonical, gen::kPointY + kReal6Size * points, gen::kCoefficients);
    for (int k = 1; k <= n; ++k)
      CanonicalReal6(canonical, gen::kCoefficients + kReal6Size * (k - 1));
    ZeroFrom(canonical, gen::kCoefficients + kReal6Size * n, gen::kFlags);
    ZeroFrom(canonical, gen::kFlags + kFlagSize * n, gen::kFormula);
    CanonicalText(canonical, gen::kFormula);
    ZeroFrom(canonical, gen::kUnused, kApplicationRecordSize);
    Require(EncodeApplicationRecord(state) == canonical);
  }

  PlaceFile("IN.GEN", input);
  const int16_t error =
      LoadFromWork([] { return ReadApplicationFile("IN.GEN"); }, application_file::kOk);
  Require(error == application_file::kOk || error == application_file::kBadRecord);
  Require((error == application_file::kOk) == (valid && input.size() >= kApplicationRecordSize));
  if (error != application_file::kOk) return;
  // The formula as the compiler leaves it; the count is the compiler's once
  // the text compiles.
  std::string text = contents.FormulaText;
  int16_t count = contents.CoefficientCount;
  int16_t compile_error = 0;
  CompileFunction(text, count, compile_error);
  const AppState& app = App();
  Require(app.FormulaText == text && app.CoefficientCount == count);
  Require(app.FunctionMissing == contents.FunctionMissing &&
          app.CoefficientsMissing == contents.CoefficientsMissing &&
          app.PointsMissing == contents.PointsMissing);
  Require(app.FitState == 1 && app.ReservedFlag == 1 && app.DefaultDrive == 'C');
  Require(app.PointCount == points);
  for (int i = 1; i <= points; ++i)
    Require(app.PointX[i] == contents.PointX[i] && app.PointY[i] == contents.PointY[i]);
  RequireCoefficientsTaken(std::min(n, count), contents.Coefficients, contents.CoefficientFixed);
  RequireWrittenReadsBack([] { return WriteApplicationFile("OUT.GEN"); },
                          [] { return ReadApplicationFile("OUT.GEN"); }, application_file::kOk);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Pc();
  const std::span<const uint8_t> input(data, size);
  CheckCoefficients(input);
  CheckFunction(input);
  CheckApplication(input);
  return 0;
}

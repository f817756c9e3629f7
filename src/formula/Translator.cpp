// The one-pass operator-precedence translator of the formula language.
//
//   formula  := [ sign ] operand { operator operand }     (no separators)
//   operand  := { function } ( constant | "PI" | letter | "(" formula ")" )
//   operator := "+" | "-" | "*" | "/" | "**"
//
// Operands are emitted as soon as they are read, so the constants enter the
// pool in the order in which their codes 20 appear. Operators wait on a stack
// until an operator of lower or equal level arrives (all levels associate to
// the left); function names wait until their operand has been emitted. A
// parenthesised group is compiled as a complete formula of its own by a
// recursive call with its own stacks; only the group count and the letters
// are shared by the whole compilation.

#include "formula/Translator.h"

#include <cmath>
#include <string_view>

#include "formula/ConstantReader.h"
#include "formula/FormulaNames.h"
#include "formula/FormulaSource.h"
#include "formula/MathOperations.h"

namespace korvelan {

namespace {

constexpr int kMaxSignificant = 100;
constexpr int kMaxGroups = 31;
constexpr int kMaxParenthesisScan = 100;
constexpr int kMaxNameLength = 12;
// More steps than this beyond the length of a (sub)formula mean the
// translator no longer advances.
constexpr int kExtraSteps = 9;
constexpr int kStackCapacity = 100;

// Compile errors raised here.
constexpr int16_t kErrorEndlessLoop = 1;
constexpr int16_t kErrorSyntax = 4;
constexpr int16_t kErrorCapacity = 5;
constexpr int16_t kErrorUnknownName = 8;
constexpr int16_t kErrorEmpty = 11;
constexpr int16_t kErrorTooLong = 12;
constexpr int16_t kErrorTooManyGroups = 13;
constexpr int16_t kErrorEmptyGroup = 14;
constexpr int16_t kErrorUnbalanced = 16;
constexpr int16_t kErrorTwoOperators = 17;

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}
bool IsLetter(char c) {
  return c >= 'A' && c <= 'Z';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsOperatorChar(char c) {
  return c == '+' || c == '-' || c == '*' || c == '/';
}

template <typename Text>
int CountSignificant(const Text& text) {
  int n = 0;
  for (char c : text)
    if (!IsBlank(c)) ++n;
  return n;
}

// What one compilation shares across its recursion levels.
struct CompileSession {
  CompiledFormula& out;
  LettersUsed& letters;
  int16_t group_count = 0;
};

// A bounded stack of codes, for the waiting operators and functions.
struct CodeStack {
  std::array<int16_t, kStackCapacity> items{};
  int count = 0;

  bool Push(int16_t c) {
    if (count == kStackCapacity) return false;
    items[count++] = c;
    return true;
  }
  int16_t Top() const { return items[count - 1]; }
};

// Translates one (sub)formula: the text of a whole formula or the content of
// one pair of parentheses.
class SubformulaTranslator {
 public:
  SubformulaTranslator(CompileSession& session, FormulaSource text)
      : session_(session), text_(text) {}

  int16_t Translate();

 private:
  int16_t Group();
  int16_t Constant();
  int16_t Name();
  int16_t Operator();

  int16_t Emit(int16_t c);
  int16_t AddConstant(double value);
  int16_t EmitPendingFunctions();
  int16_t EmitOperatorsWhile(bool (*waiting_binds_tighter)(int16_t top));

  CompileSession& session_;
  FormulaSource text_;
  int16_t position_ = 1;
  CodeStack operators_;
  CodeStack pending_functions_;
};

int16_t SubformulaTranslator::Translate() {
  if (text_.length == 0) return kErrorEmpty;
  if (CountSignificant(std::string_view(text_.chars, text_.length)) > kMaxSignificant)
    return kErrorTooLong;
  const int length = text_.length;
  int steps = 0;
  for (char c = text_.At(position_); c != ' ' && c != '\0' && position_ <= length;
       c = text_.At(position_)) {
    if (++steps > length + kExtraSteps) return kErrorEndlessLoop;
    int16_t error = 0;
    if (c == '(') {
      error = Group();
    } else if (IsDigit(c) || c == '.') {
      error = Constant();
    } else if (IsLetter(c)) {
      error = Name();
    } else if (IsOperatorChar(c)) {
      error = Operator();
    } else {
      error = kErrorSyntax;
    }
    if (error != 0) return error;
  }
  if (int16_t error = EmitPendingFunctions(); error != 0) return error;
  return EmitOperatorsWhile([](int16_t) { return true; });
}

// "(" formula ")": the content is found by counting the depth up to the
// matching parenthesis, then compiled as a formula of its own.
int16_t SubformulaTranslator::Group() {
  if (session_.group_count >= kMaxGroups) return kErrorTooManyGroups;
  int depth = 1;
  int scan = position_ + 1;
  for (int scanned = 1;; ++scan, ++scanned) {
    if (scanned > kMaxParenthesisScan) return kErrorTooManyGroups;
    const char c = text_.At(scan);
    if (c == ' ') break;
    if (c == '(') ++depth;
    if (c == ')' && --depth == 0) break;
  }
  if (depth != 0) return kErrorUnbalanced;
  const int content_length = scan - position_ - 1;
  if (content_length == 0) return kErrorEmptyGroup;
  ++session_.group_count;
  FormulaSource content{text_.chars + position_, static_cast<int16_t>(content_length)};
  if (int16_t error = SubformulaTranslator(session_, content).Translate(); error != 0) return error;
  position_ = static_cast<int16_t>(scan + 1);
  return EmitPendingFunctions();
}

int16_t SubformulaTranslator::Constant() {
  double value = 0;
  if (int16_t error = ReadConstant(text_, position_, value); error != 0) return error;
  if (int16_t error = AddConstant(value); error != 0) return error;
  return EmitPendingFunctions();
}

// A name is a function name (which waits for its operand), "PI" or a single
// letter; anything longer is unknown.
int16_t SubformulaTranslator::Name() {
  const int start = position_;
  int length = 0;
  while (IsLetter(text_.At(start + length)) || IsDigit(text_.At(start + length))) {
    if (++length > kMaxNameLength) return kErrorUnbalanced;
  }
  const std::string_view name(text_.chars + start - 1, length);
  position_ = static_cast<int16_t>(start + length);
  if (int16_t function = FunctionCodeOfName(name); function != 0)
    return pending_functions_.Push(function) ? 0 : kErrorCapacity;
  if (name == "PI") {
    if (int16_t error = AddConstant(kProgramPi); error != 0) return error;
  } else if (length > 1) {
    return kErrorUnknownName;
  } else {
    session_.letters.Add(name[0]);
    if (int16_t error = Emit(LetterCode(name[0])); error != 0) return error;
  }
  return EmitPendingFunctions();
}

// A "+" or "-" that starts the (sub)formula is a sign: 0 is pushed as its
// left operand. Otherwise the waiting operators of the same or a higher
// level are emitted first.
int16_t SubformulaTranslator::Operator() {
  const int start = position_;
  const char c = text_.At(start);
  int16_t op = 0;
  int width = 1;
  switch (c) {
    case '+':
      op = code::kAdd;
      break;
    case '-':
      op = code::kSubtract;
      break;
    case '/':
      op = code::kDivide;
      break;
    default:
      op = code::kMultiply;
      if (text_.At(start + 1) == '*') {
        op = code::kPower;
        width = 2;
      }
  }
  if (IsOperatorChar(text_.At(start + width))) return kErrorTwoOperators;
  position_ = static_cast<int16_t>(start + width);
  int16_t error = 0;
  if (op == code::kAdd || op == code::kSubtract) {
    if (start == 1) {
      error = AddConstant(0.0);
    } else {
      error = EmitOperatorsWhile([](int16_t) { return true; });
    }
  } else if (op == code::kPower) {
    error = EmitOperatorsWhile([](int16_t top) { return top == code::kPower; });
  } else {
    error =
        EmitOperatorsWhile([](int16_t top) { return top != code::kAdd && top != code::kSubtract; });
  }
  if (error != 0) return error;
  return operators_.Push(op) ? 0 : kErrorCapacity;
}

int16_t SubformulaTranslator::Emit(int16_t c) {
  CompiledFormula& out = session_.out;
  if (out.CodeLength >= kMaxCodes) return kErrorCapacity;
  out.Codes[++out.CodeLength] = c;
  return 0;
}

// Adds a constant to the pool and emits the code that pushes it.
int16_t SubformulaTranslator::AddConstant(double value) {
  CompiledFormula& out = session_.out;
  if (out.ConstantCount >= kMaxConstants) return kErrorCapacity;
  out.Constants[++out.ConstantCount] = value;
  return Emit(code::kConstant);
}

// The functions waiting for the operand just emitted, most recent first.
int16_t SubformulaTranslator::EmitPendingFunctions() {
  while (pending_functions_.count > 0) {
    if (int16_t error = Emit(pending_functions_.Top()); error != 0) return error;
    --pending_functions_.count;
  }
  return 0;
}

int16_t SubformulaTranslator::EmitOperatorsWhile(bool (*waiting_binds_tighter)(int16_t top)) {
  while (operators_.count > 0 && waiting_binds_tighter(operators_.Top())) {
    if (int16_t error = Emit(operators_.Top()); error != 0) return error;
    --operators_.count;
  }
  return 0;
}

}  // namespace

bool LettersUsed::Contains(char letter) const {
  for (int i = 0; i < count; ++i)
    if (letters[i] == letter) return true;
  return false;
}

void LettersUsed::Add(char letter) {
  if (!Contains(letter) && count < kLetterCount) letters[count++] = letter;
}

void NormaliseFormulaText(std::string& text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (CountSignificant(text) <= kMaxSignificant) std::erase_if(text, IsBlank);
}

int16_t CompileFormulaCore(CompiledFormula& out, std::string& text, LettersUsed& letters) {
  NormaliseFormulaText(text);
  out.CodeLength = 0;
  out.ConstantCount = 0;
  out.LetterCount = 0;
  letters = LettersUsed{};
  // A text still holding blanks has more than 100 significant characters;
  // it is refused before its length is taken.
  int16_t error = 0;
  if (text.empty()) {
    error = kErrorEmpty;
  } else if (CountSignificant(text) > kMaxSignificant) {
    error = kErrorTooLong;
  } else {
    CompileSession session{out, letters};
    error =
        SubformulaTranslator(session, {text.data(), static_cast<int16_t>(text.size())}).Translate();
  }
  out.LetterCount = letters.count;
  PrepareCompiledFormula(out);
  return error;
}

}  // namespace korvelan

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
//
// The wide form is the same translator on its own syntax (WideSyntax): the
// text as typed with blanks between tokens, names of letters, digits and
// "_" that are coefficients, "^" for "**", its own limits, and the position
// of every error.

#include "formula/Translator.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string_view>

#include "formula/ConstantReader.h"
#include "formula/FormulaNames.h"
#include "formula/FormulaSource.h"
#include "formula/MathOperations.h"
#include "formula/WideFormula.h"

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
char UpperCase(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
// Names compared as the language compares letters: without regard to case.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (UpperCase(a[i]) != UpperCase(b[i])) return false;
  return true;
}

template <typename Text>
int CountSignificant(const Text& text) {
  int n = 0;
  for (char c : text)
    if (!IsBlank(c)) ++n;
  return n;
}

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

// The program's syntax and what one compilation shares across its recursion
// levels: the normalised text (upper case, no blanks), single letters, at
// most 31 groups in all.
struct ProgramSyntax {
  static constexpr bool kWide = false;
  static constexpr int kMaxName = kMaxNameLength;

  CompiledFormula& out;
  LettersUsed& letters;
  int16_t group_count = 0;

  static bool IsNameStart(char c) { return IsLetter(c); }
  static bool IsNameChar(char c) { return IsLetter(c) || IsDigit(c); }
  static bool IsOperator(char c) { return IsOperatorChar(c); }
  static bool IsPower(char) { return false; }  // only "**"
  static int16_t ReadNumber(const FormulaSource& text, int16_t& position, double& value) {
    return ReadConstant(text, position, value);
  }
  int16_t Fail(int16_t error, const FormulaSource&, int) { return error; }

  int16_t Emit(int16_t c) {
    if (out.CodeLength >= kMaxCodes) return kErrorCapacity;
    out.Codes[++out.CodeLength] = c;
    return 0;
  }
  int16_t AddConstant(double value) {
    if (out.ConstantCount >= kMaxConstants) return kErrorCapacity;
    out.Constants[++out.ConstantCount] = value;
    return Emit(code::kConstant);
  }
  // A name other than a function: "PI", or a single letter.
  int16_t Operand(std::string_view name) {
    if (name == "PI") return AddConstant(kProgramPi);
    if (name.size() > 1) return kErrorUnknownName;
    letters.Add(name[0]);
    return Emit(LetterCode(name[0]));
  }
};

// The wide form's syntax: the text as typed, any name a coefficient, the
// nesting limited rather than the count of groups, every error with the
// position of the character where it was found.
struct WideSyntax {
  static constexpr bool kWide = true;
  static constexpr int kMaxName = kWideMaxToken;

  WideFormula& out;
  const char* text_start;  // offsets count from here
  int depth = 0;
  bool failed = false;
  size_t error_position = 0;

  static bool IsNameStart(char c) { return IsLetter(UpperCase(c)); }
  static bool IsNameChar(char c) { return IsNameStart(c) || IsDigit(c) || c == '_'; }
  static bool IsOperator(char c) { return IsOperatorChar(c) || c == '^'; }
  static bool IsPower(char c) { return c == '^'; }  // a power of one character
  static int16_t ReadNumber(const FormulaSource& text, int16_t& position, double& value) {
    return ReadWideConstant(text, position, value);
  }
  // The first error met is the one reported, and where it was met.
  int16_t Fail(int16_t error, const FormulaSource& text, int position) {
    if (!failed) {
      failed = true;
      error_position = static_cast<size_t>(text.chars - text_start) +
                       static_cast<size_t>(std::max(position, 1) - 1);
    }
    return error;
  }

  int16_t Emit(int16_t c) {
    out.Codes.push_back(c);
    ++out.CodeLength;
    return 0;
  }
  int16_t AddConstant(double value) {
    out.Constants.push_back(value);
    ++out.ConstantCount;
    return Emit(code::kConstant);
  }
  int16_t Operand(std::string_view name) {
    if (SameName(name, "PI")) return AddConstant(std::numbers::pi);
    if (SameName(name, "X")) return Emit(code::kLetterX);
    size_t k = 0;
    while (k < out.names.size() && !SameName(out.names[k], name)) ++k;
    if (k == out.names.size()) {
      if (k == kWideMaxCoefficients) return kWideErrorTooManyNames;
      out.names.emplace_back(name);
    }
    return Emit(static_cast<int16_t>(kWideFirstName + static_cast<int>(k)));
  }
};

// The code of a function name, in the case a syntax reads names.
template <typename Syntax>
int16_t FunctionOf(std::string_view name) {
  if constexpr (!Syntax::kWide) {
    return FunctionCodeOfName(name);
  } else {
    for (int i = 0; i < kFunctionCount; ++i)
      if (SameName(FunctionNames[static_cast<size_t>(i)], name)) return FunctionCode(i + 1);
    return 0;
  }
}

// Translates one (sub)formula: the text of a whole formula or the content of
// one pair of parentheses.
template <typename Syntax>
class SubformulaTranslator {
 public:
  SubformulaTranslator(Syntax& session, FormulaSource text) : session_(session), text_(text) {}

  int16_t Translate();

 private:
  int16_t Group();
  int16_t Constant();
  int16_t Name();
  int16_t Operator();

  int16_t Fail(int16_t error, int position) { return session_.Fail(error, text_, position); }
  int16_t EmitPendingFunctions();
  int16_t EmitOperatorsWhile(bool (*waiting_binds_tighter)(int16_t top));
  // The position of the next character that is not a blank (the wide form
  // skips blanks between tokens; the program's text has none).
  int NextSignificant(int position) const {
    if constexpr (Syntax::kWide)
      while (position <= text_.length && IsBlank(text_.At(position))) ++position;
    return position;
  }

  Syntax& session_;
  FormulaSource text_;
  int16_t position_ = 1;
  int tokens_ = 0;
  CodeStack operators_;
  CodeStack pending_functions_;
};

template <typename Syntax>
int16_t SubformulaTranslator<Syntax>::Translate() {
  if constexpr (!Syntax::kWide) {
    if (text_.length == 0) return kErrorEmpty;
    if (CountSignificant(std::string_view(text_.chars, text_.length)) > kMaxSignificant)
      return kErrorTooLong;
  }
  const int length = text_.length;
  for (;;) {
    if constexpr (Syntax::kWide) {
      position_ = static_cast<int16_t>(NextSignificant(position_));
      if (position_ > length) break;
    } else {
      const char c = text_.At(position_);
      if (c == ' ' || c == '\0' || position_ > length) break;
    }
    const char c = text_.At(position_);
    if (++tokens_ > length + kExtraSteps) return Fail(kErrorEndlessLoop, position_);
    const int token_start = position_;
    int16_t error = 0;
    if (c == '(') {
      error = Group();
    } else if (IsDigit(c) || c == '.') {
      error = Constant();
    } else if (Syntax::IsNameStart(c)) {
      error = Name();
    } else if (Syntax::IsOperator(c)) {
      error = Operator();
    } else {
      error = kErrorSyntax;
    }
    if (error != 0) return Fail(error, token_start);
  }
  if (int16_t error = EmitPendingFunctions(); error != 0) return Fail(error, length + 1);
  return EmitOperatorsWhile([](int16_t) { return true; });
}

// "(" formula ")": the content is found by counting the depth up to the
// matching parenthesis, then compiled as a formula of its own. The program
// counts the groups of the whole formula, the wide form their nesting.
template <typename Syntax>
int16_t SubformulaTranslator<Syntax>::Group() {
  int depth = 1;
  int scan = position_ + 1;
  if constexpr (Syntax::kWide) {
    if (session_.depth >= kWideMaxDepth) return kErrorTooManyGroups;
    for (; scan <= text_.length; ++scan) {
      const char c = text_.At(scan);
      if (c == '(') ++depth;
      if (c == ')' && --depth == 0) break;
    }
  } else {
    if (session_.group_count >= kMaxGroups) return kErrorTooManyGroups;
    for (int scanned = 1;; ++scan, ++scanned) {
      if (scanned > kMaxParenthesisScan) return kErrorTooManyGroups;
      const char c = text_.At(scan);
      if (c == ' ') break;
      if (c == '(') ++depth;
      if (c == ')' && --depth == 0) break;
    }
  }
  if (depth != 0) return kErrorUnbalanced;
  const int content_length = scan - position_ - 1;
  FormulaSource content{text_.chars + position_, static_cast<int16_t>(content_length)};
  if (CountSignificant(std::string_view(content.chars, content.length)) == 0)
    return kErrorEmptyGroup;
  int16_t error = 0;
  if constexpr (Syntax::kWide) {
    ++session_.depth;
    error = SubformulaTranslator(session_, content).Translate();
    --session_.depth;
  } else {
    ++session_.group_count;
    error = SubformulaTranslator(session_, content).Translate();
  }
  // The content has noted where it failed.
  if (error != 0) return Fail(error, position_ + 1);
  position_ = static_cast<int16_t>(scan + 1);
  return EmitPendingFunctions();
}

template <typename Syntax>
int16_t SubformulaTranslator<Syntax>::Constant() {
  double value = 0;
  if (int16_t error = Syntax::ReadNumber(text_, position_, value); error != 0) return error;
  if (int16_t error = session_.AddConstant(value); error != 0) return error;
  return EmitPendingFunctions();
}

// A name is a function name (which waits for its operand) or an operand:
// "PI", a letter, a coefficient (Syntax::Operand).
template <typename Syntax>
int16_t SubformulaTranslator<Syntax>::Name() {
  const int start = position_;
  int length = 0;
  while (Syntax::IsNameChar(text_.At(start + length))) {
    if (++length > Syntax::kMaxName) return kErrorUnbalanced;
  }
  const std::string_view name(text_.chars + start - 1, static_cast<size_t>(length));
  position_ = static_cast<int16_t>(start + length);
  if (int16_t function = FunctionOf<Syntax>(name); function != 0)
    return pending_functions_.Push(function) ? 0 : kErrorCapacity;
  if (int16_t error = session_.Operand(name); error != 0) return error;
  return EmitPendingFunctions();
}

// A "+" or "-" that starts the (sub)formula is a sign: 0 is pushed as its
// left operand. Otherwise the waiting operators of the same or a higher
// level are emitted first.
template <typename Syntax>
int16_t SubformulaTranslator<Syntax>::Operator() {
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
      if (Syntax::IsPower(c)) {
        op = code::kPower;
      } else if (text_.At(start + 1) == '*') {
        op = code::kPower;
        width = 2;
      }
  }
  const int next = NextSignificant(start + width);
  if (Syntax::IsOperator(text_.At(next))) return Fail(kErrorTwoOperators, next);
  position_ = static_cast<int16_t>(start + width);
  int16_t error = 0;
  if (op == code::kAdd || op == code::kSubtract) {
    if (tokens_ == 1) {
      error = session_.AddConstant(0.0);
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

// The functions waiting for the operand just emitted, most recent first.
template <typename Syntax>
int16_t SubformulaTranslator<Syntax>::EmitPendingFunctions() {
  while (pending_functions_.count > 0) {
    if (int16_t error = session_.Emit(pending_functions_.Top()); error != 0) return error;
    --pending_functions_.count;
  }
  return 0;
}

template <typename Syntax>
int16_t SubformulaTranslator<Syntax>::EmitOperatorsWhile(
    bool (*waiting_binds_tighter)(int16_t top)) {
  while (operators_.count > 0 && waiting_binds_tighter(operators_.Top())) {
    if (int16_t error = session_.Emit(operators_.Top()); error != 0) return error;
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
    ProgramSyntax session{out, letters};
    error = SubformulaTranslator<ProgramSyntax>(session,
                                                {text.data(), static_cast<int16_t>(text.size())})
                .Translate();
  }
  out.LetterCount = letters.count;
  PrepareCompiledFormula(out);
  return error;
}

int16_t TranslateWideFormula(std::string_view text, WideFormula& out, size_t& error_position) {
  out = WideFormula{};
  out.text = std::string(text);
  error_position = 0;
  if (CountSignificant(text) == 0) return kErrorEmpty;
  if (text.size() > kWideMaxText) {
    error_position = kWideMaxText;
    return kWideErrorTextTooLong;
  }
  WideSyntax session{out, out.text.data()};
  const int16_t error = SubformulaTranslator<WideSyntax>(
                            session, {out.text.data(), static_cast<int16_t>(out.text.size())})
                            .Translate();
  error_position = session.error_position;
  return error;
}

}  // namespace korvelan

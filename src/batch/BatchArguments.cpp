#include "batch/BatchArguments.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "batch/BatchUncertainty.h"

namespace korvelan::batch {

namespace {

BatchError BadOption(const std::string& what) {
  return Fail(kExitBadOption, what);
}

// Tells a negative number from an option by its first two characters: "-3" and "-.5" are numbers,
// "-o" is not. The rest is not looked at, so "-2*X" also counts as a plain word and can be a
// formula.
bool IsNumberWord(std::string_view word) {
  if (word.size() < 2 || word[0] != '-') return false;
  return std::isdigit(static_cast<unsigned char>(word[1])) || word[1] == '.';
}

// Keeps empty parts: "A=1," gives "A=1" and "", so a stray comma reaches the caller's parser,
// which refuses it. The parts are views into text and last no longer than its characters.
std::vector<std::string_view> SplitList(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

bool IsNameStart(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) != 0;
}
bool IsNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// "tau", "amp@2": a name as the formula's identifiers are written, and an
// optional data set from 1.
bool ParseRef(std::string_view text, CoefficientRef& ref) {
  const size_t at = text.find('@');
  const std::string_view name = text.substr(0, at);
  if (name.empty() || !IsNameStart(name[0]) || !std::all_of(name.begin(), name.end(), IsNameChar))
    return false;
  ref.name = std::string(name);
  ref.set = 0;
  if (at == std::string_view::npos) return true;
  const std::string_view set = text.substr(at + 1);
  size_t n = 0;
  auto [end, ec] = std::from_chars(set.data(), set.data() + set.size(), n);
  if (ec != std::errc() || end != set.data() + set.size() || n < 1) return false;
  ref.set = n;
  return true;
}

// "tau=1,amp@2=0.1" into values; `option` names the option in the message.
BatchError ParseNamedValues(std::string_view text, std::string_view option,
                            std::vector<NamedValue>& values) {
  for (std::string_view part : SplitList(text, ',')) {
    const size_t eq = part.find('=');
    NamedValue v;
    if (eq == std::string_view::npos || !ParseRef(part.substr(0, eq), v.ref) ||
        !ParseNumber(part.substr(eq + 1), v.value))
      return BadOption(std::string(option) + " : « " + std::string(part) +
                       " » n'est pas de la forme NOM=NOMBRE (A=1, tau=0.5, amp@2=3).");
    values.push_back(v);
  }
  return {};
}

BatchError ParseFixList(std::string_view text, FitOptions& fit) {
  for (std::string_view part : SplitList(text, ',')) {
    CoefficientRef ref;
    if (!ParseRef(part, ref))
      return BadOption("--fix : « " + std::string(part) + " » n'est pas un nom de coefficient.");
    fit.fix.push_back(ref);
  }
  return {};
}

BatchError ParseSharedList(std::string_view text, FitOptions& fit) {
  for (std::string_view part : SplitList(text, ',')) {
    CoefficientRef ref;
    if (!ParseRef(part, ref) || ref.set != 0)
      return BadOption("--shared : « " + std::string(part) + " » n'est pas un nom de coefficient.");
    fit.shared.push_back(ref.name);
  }
  return {};
}

// "A=0:10,tau=:5": either side may be empty.
BatchError ParseBounds(std::string_view text, FitOptions& fit) {
  for (std::string_view part : SplitList(text, ',')) {
    const size_t eq = part.find('=');
    const size_t colon = part.find(':');
    NamedBound nb;
    bool ok = eq != std::string_view::npos && ParseRef(part.substr(0, eq), nb.ref) &&
              colon != std::string_view::npos && colon > eq;
    if (ok) {
      const std::string_view low = part.substr(eq + 1, colon - eq - 1);
      const std::string_view high = part.substr(colon + 1);
      double v = 0;
      if (!low.empty()) ok = ParseNumber(low, v) && (nb.bound.lower = v, true);
      if (ok && !high.empty()) ok = ParseNumber(high, v) && (nb.bound.upper = v, true);
      if (ok && nb.bound.lower && nb.bound.upper && *nb.bound.lower > *nb.bound.upper) ok = false;
    }
    if (!ok)
      return BadOption("--bounds : « " + std::string(part) +
                       " » n'est pas de la forme NOM=BAS:HAUT (BAS <= HAUT).");
    fit.bounds.push_back(nb);
  }
  return {};
}

BatchError ParseColumns(std::string_view text, std::vector<int>& columns) {
  columns.clear();
  for (std::string_view part : SplitList(text, ',')) {
    int c = 0;
    auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), c);
    if (ec != std::errc() || end != part.data() + part.size() || c < 1)
      return BadOption("--columns : « " + std::string(part) + " » n'est pas un numéro de colonne.");
    columns.push_back(c);
  }
  if (columns.size() < 2 || columns.size() > 4)
    return BadOption(
        "--columns : il faut deux, trois ou quatre colonnes (x,y[,sigma y[,sigma x]]).");
  return {};
}

BatchError ParseMethod(std::string_view text, FitOptions& fit) {
  if (text == "tr") {
    fit.method = Method::kTrustRegion;
  } else if (text == "lm") {
    fit.method = Method::kLevenbergMarquardt;
  } else if (text == "mc") {
    fit.method = Method::kLeastSquares;
  } else {
    return BadOption("--method : « " + std::string(text) + " » inconnue (tr, lm ou mc).");
  }
  return {};
}

BatchError ParseMaxIterations(std::string_view text, FitOptions& fit) {
  int n = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc() || end != text.data() + text.size() || n < 1 || n > kMaxIterationLimit)
    return BadOption("--max-iter : « " + std::string(text) + " » n'est pas un entier de 1 à " +
                     std::to_string(kMaxIterationLimit) + ".");
  fit.max_iterations = n;
  return {};
}

// The options a command accepts. A flag takes no value.
struct OptionRule {
  std::string_view name;
  bool fit, eval, plot;
  bool flag;
};

constexpr OptionRule kOptions[] = {
    {"--help", true, true, true, true},      {"--version", true, true, true, true},
    {"--json", true, true, false, true},     {"--start", true, true, true, false},
    {"--fix", true, false, true, false},     {"--bounds", true, false, true, false},
    {"--method", true, false, true, false},  {"--max-iter", true, false, true, false},
    {"--sigma", true, false, true, true},    {"--absolute-sigma", true, false, true, true},
    {"--xsigma", true, false, true, true},   {"--shared", true, false, true, false},
    {"--columns", true, false, true, false}, {"--residuals", true, false, false, false},
    {"--save", true, false, false, false},   {"--formula", true, false, true, false},
    {"--output", false, false, true, false}, {"-o", false, false, true, false},
    {"--layout", false, false, true, false}, {"--fit", false, false, true, true},
    {"--program", false, true, false, true},
};

const OptionRule* FindOption(std::string_view name, Command command) {
  // The figure's own options (batch/BatchPlotOptions.h), for plot alone.
  static OptionRule plot_rule;
  if (bool flag = false; command == Command::kPlot && IsPlotOption(name, flag)) {
    plot_rule = {name, false, false, true, flag};
    return &plot_rule;
  }
  static constexpr OptionRule kUncertaintyValue{"", true, false, false, false};
  static constexpr OptionRule kUncertaintyFlag{"", true, false, false, true};
  if (IsUncertaintyOption(name) && command == Command::kFit)
    return IsUncertaintyFlag(name) ? &kUncertaintyFlag : &kUncertaintyValue;
  for (const OptionRule& rule : kOptions) {
    if (rule.name != name) continue;
    const bool allowed = command == Command::kFit    ? rule.fit
                         : command == Command::kEval ? rule.eval
                                                     : rule.plot;
    return allowed ? &rule : nullptr;
  }
  return nullptr;
}

BatchError ApplyOption(std::string_view name, std::string_view value, Request& r,
                       std::vector<int>& columns) {
  if (bool flag = false; r.command == Command::kPlot && IsPlotOption(name, flag))
    return ApplyPlotOption(name, value, r.plot);
  if (IsUncertaintyOption(name)) return ApplyUncertaintyOption(name, value, r.uncertainty);
  if (name == "--help") r.help = true;
  if (name == "--version") r.version = true;
  if (name == "--json") r.json = true;
  if (name == "--sigma") r.fit.sigma = true;
  if (name == "--absolute-sigma") r.fit.sigma = r.fit.absolute_sigma = true;
  if (name == "--xsigma") r.fit.xsigma = true;
  if (name == "--fit") r.fit_first = true;
  if (name == "--program") r.program_form = true;
  if (name == "--start") return ParseNamedValues(value, name, r.fit.start);
  if (name == "--fix") return ParseFixList(value, r.fit);
  if (name == "--shared") return ParseSharedList(value, r.fit);
  if (name == "--bounds") return ParseBounds(value, r.fit);
  if (name == "--method") return ParseMethod(value, r.fit);
  if (name == "--max-iter") return ParseMaxIterations(value, r.fit);
  if (name == "--columns") return ParseColumns(value, columns);
  if (name == "--residuals") r.residuals_path = value;
  if (name == "--save") r.save_path = value;
  if (name == "--formula") r.formula = std::string(value);
  if (name == "--output" || name == "-o") r.output_path = value;
  if (name == "--layout") {
    if (value != "h" && value != "v" && value != "H" && value != "V")
      return BadOption("--layout : « " + std::string(value) + " » inconnu (h ou v).");
    r.layout = static_cast<char>(std::toupper(static_cast<unsigned char>(value[0])));
    r.plot.layout_given = true;
  }
  return {};
}

// A word that is not an option: the data, the formula, an abscissa or a
// coefficient value, by the command's order.
BatchError TakePositional(const std::string& word, std::vector<std::string>& positional,
                          Request& r) {
  if (r.command == Command::kEval && !positional.empty()) {
    double x = 0;
    if (word.find('=') != std::string::npos) return ParseNamedValues(word, word, r.fit.start);
    if (!ParseNumber(word, x))
      return BadOption("« " + word + " » n'est ni un nombre ni une valeur de coefficient (A=...).");
    r.eval_x.push_back(x);
    positional.push_back(word);
    return {};
  }
  // fit and plot take one or more data files, then perhaps the formula.
  positional.push_back(word);
  return {};
}

// The fit's words: the data sets, then the formula unless --formula gave it
// (one word alone is the data: an application file brings its formula).
BatchError TakeFitPositionals(std::vector<std::string> positional, Request& r) {
  if (positional.empty()) return BadOption("fit : il manque le fichier de données.");
  if (!r.formula && positional.size() >= 2) {
    r.formula = positional.back();
    positional.pop_back();
  }
  for (const std::string& path : positional) r.data.push_back(DataSource{path, {}});
  return {};
}

BatchError CheckColumns(const Request& r, const std::vector<int>& columns) {
  const FitOptions& f = r.fit;
  if (f.xsigma && !f.sigma)
    return BadOption("--xsigma : il faut aussi --sigma (sigma de y en 3e colonne).");
  if (columns.empty()) return {};
  const size_t wanted = f.xsigma ? 4 : f.sigma ? 3 : 2;
  if (columns.size() < wanted)
    return BadOption(std::string("--columns : il faut nommer ") +
                     (f.xsigma ? "quatre colonnes (x,y,sigma y,sigma x) avec --xsigma."
                               : "une troisième colonne (sigma) avec --sigma."));
  if (columns.size() == 4 && !f.xsigma)
    return BadOption("--columns : une quatrième colonne (sigma x) va avec --xsigma.");
  return {};
}

// plot DATA... ['FORMULA']: the last word is the formula unless --formula
// gave it or the word names a file (several files, each an application
// file bringing its own formula).
void TakePlotPositionals(std::vector<std::string> positional, Request& r) {
  if (!r.formula && positional.size() > 1 && !NamesAFile(positional.back())) {
    r.formula = positional.back();
    positional.pop_back();
  }
  for (const std::string& path : positional) r.data.push_back(DataSource{path, {}});
}

}  // namespace

std::string_view BatchCommandList() {
  return "fit, eval, plot";
}

bool IsCommandWord(std::string_view word) {
  return !word.empty() &&
         std::all_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

BatchError RefuseUnknownCommand(std::string_view word) {
  return BadOption("commande inconnue « " + std::string(word) + " » (commandes : " +
                   std::string(BatchCommandList()) + " ; korvelan fit --help pour l'aide).");
}

std::optional<Command> CommandOf(std::string_view word) {
  if (word == "fit") return Command::kFit;
  if (word == "eval") return Command::kEval;
  if (word == "plot") return Command::kPlot;
  return std::nullopt;
}

bool ParseNumber(std::string_view text, double& value) {
  // from_chars accepts a leading minus but no plus, so one plus is dropped here: "+5" gives 5, and
  // "++5" is refused.
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  if (text.empty() || text[0] == '+') return false;
  double v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The whole text must be a number, so "1,5" and "3x" are refused, and value is left untouched on
  // a refusal.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return false;
  // from_chars takes "inf" and "nan"; the isfinite test refuses them, and
  // hexadecimal floats are not in its general format.
  value = v;
  return true;
}

BatchError ParseBatchArguments(const std::vector<std::string>& args, Request& r) {
  const std::optional<Command> command = args.empty() ? std::nullopt : CommandOf(args[0]);
  if (!command) return RefuseUnknownCommand(args.empty() ? std::string_view() : args[0]);
  r.command = *command;
  std::vector<std::string> positional;
  std::vector<int> columns;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& word = args[i];
    const bool option = word.size() > 1 && word[0] == '-' && !IsNumberWord(word) && word != "-";
    if (!option) {
      if (BatchError e = TakePositional(word, positional, r); e.failed()) return e;
      continue;
    }
    const size_t eq = word.find('=');
    const std::string name = word.substr(0, eq);
    const OptionRule* rule = FindOption(name, r.command);
    if (rule == nullptr)
      return BadOption("option inconnue pour " + args[0] + " : « " + name + " ».");
    std::string value;
    if (eq != std::string::npos) {
      if (rule->flag) return BadOption(name + " ne prend pas de valeur.");
      value = word.substr(eq + 1);
    } else if (!rule->flag) {
      if (i + 1 >= args.size()) return BadOption(name + " attend une valeur.");
      value = args[++i];
    }
    if (BatchError e = ApplyOption(name, value, r, columns); e.failed()) return e;
  }
  if (r.help || r.version) return {};
  if (r.command == Command::kEval) {
    if (positional.empty()) return BadOption("eval : il manque la formule.");
    if (r.eval_x.empty()) return BadOption("eval : il manque au moins une valeur de X.");
    r.formula = positional[0];
    return {};
  }
  if (r.command == Command::kFit) {
    if (BatchError e = TakeFitPositionals(positional, r); e.failed()) return e;
  } else {
    if (positional.empty()) return BadOption(args[0] + " : il manque le fichier de données.");
    TakePlotPositionals(positional, r);
  }
  if (r.command == Command::kPlot && r.output_path.empty())
    return BadOption("plot : il manque le fichier image (-o IMAGE.png|svg|pdf|bmp).");
  if (r.command == Command::kPlot)
    if (BatchError e =
            CheckPlotOptions(r.plot, r.output_path, r.fit_first, r.fit.sigma, r.fit.xsigma);
        e.failed())
      return e;
  if (BatchError e = CheckColumns(r, columns); e.failed()) return e;
  if (BatchError e = CheckUncertaintyOptions(r); e.failed()) return e;
  for (DataSource& source : r.data) source.columns = columns;
  return {};
}

bool FitOptions::AnyBound() const {
  return std::any_of(bounds.begin(), bounds.end(), [](const NamedBound& b) {
    return !(b.bound.lower && b.bound.upper && *b.bound.lower == *b.bound.upper);
  });
}

}  // namespace korvelan::batch

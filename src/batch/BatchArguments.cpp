#include "batch/BatchArguments.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace korvelan::batch {

namespace {

BatchError BadOption(const std::string& what) {
  return Fail(kExitBadOption, what);
}

bool IsNumberWord(std::string_view word) {
  if (word.size() < 2 || word[0] != '-') return false;
  return std::isdigit(static_cast<unsigned char>(word[1])) || word[1] == '.';
}

// The coefficient index 1..6 of a letter A..F (either case), 0 otherwise.
int LetterIndex(std::string_view text) {
  if (text.size() != 1) return 0;
  const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  return c >= 'A' && c <= 'F' ? c - 'A' + 1 : 0;
}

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

// "A=1,B=0.1" into values; `option` names the option in the message.
BatchError ParseLetterValues(std::string_view text, std::string_view option, LetterValues& values) {
  for (std::string_view part : SplitList(text, ',')) {
    const size_t eq = part.find('=');
    double v = 0;
    const int k = eq == std::string_view::npos ? 0 : LetterIndex(part.substr(0, eq));
    if (k == 0 || !ParseNumber(part.substr(eq + 1), v))
      return BadOption(std::string(option) + " : « " + std::string(part) +
                       " » n'est pas de la forme LETTRE=NOMBRE (lettres A à F).");
    values.value[k] = v;
  }
  return {};
}

BatchError ParseFixList(std::string_view text, FitOptions& fit) {
  for (std::string_view part : SplitList(text, ',')) {
    const int k = LetterIndex(part);
    if (k == 0)
      return BadOption("--fix : « " + std::string(part) + " » n'est pas une lettre de A à F.");
    fit.fix[k] = true;
  }
  return {};
}

// "A=0:10,B=:5": either side may be empty.
BatchError ParseBounds(std::string_view text, FitOptions& fit) {
  for (std::string_view part : SplitList(text, ',')) {
    const size_t eq = part.find('=');
    const size_t colon = part.find(':');
    const int k = eq == std::string_view::npos ? 0 : LetterIndex(part.substr(0, eq));
    Bound b;
    bool ok = k != 0 && colon != std::string_view::npos && colon > eq;
    if (ok) {
      const std::string_view low = part.substr(eq + 1, colon - eq - 1);
      const std::string_view high = part.substr(colon + 1);
      double v = 0;
      if (!low.empty()) ok = ParseNumber(low, v) && (b.lower = v, true);
      if (ok && !high.empty()) ok = ParseNumber(high, v) && (b.upper = v, true);
      if (ok && b.lower && b.upper && *b.lower > *b.upper) ok = false;
    }
    if (!ok)
      return BadOption("--bounds : « " + std::string(part) +
                       " » n'est pas de la forme LETTRE=BAS:HAUT (BAS <= HAUT).");
    if (b.lower && b.upper && *b.lower == *b.upper) {
      // Nothing is left to adjust: the letter is fixed at that value.
      fit.pinned[k] = *b.lower;
      fit.fix[k] = true;
      continue;
    }
    fit.bounds[k] = b;
    fit.any_bound = true;
  }
  return {};
}

BatchError ParseColumns(std::string_view text, DataSource& data) {
  data.columns.clear();
  for (std::string_view part : SplitList(text, ',')) {
    int c = 0;
    auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), c);
    if (ec != std::errc() || end != part.data() + part.size() || c < 1)
      return BadOption("--columns : « " + std::string(part) + " » n'est pas un numéro de colonne.");
    data.columns.push_back(c);
  }
  if (data.columns.size() < 2 || data.columns.size() > 3)
    return BadOption("--columns : il faut deux ou trois colonnes (x,y[,sigma]).");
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
    {"--columns", true, false, true, false}, {"--residuals", true, false, false, false},
    {"--save", true, false, false, false},   {"--formula", false, false, true, false},
    {"--output", false, false, true, false}, {"-o", false, false, true, false},
    {"--layout", false, false, true, false}, {"--fit", false, false, true, true},
};

const OptionRule* FindOption(std::string_view name, Command command) {
  // The figure's own options (batch/BatchPlotOptions.h), for plot alone.
  static OptionRule plot_rule;
  if (bool flag = false; command == Command::kPlot && IsPlotOption(name, flag)) {
    plot_rule = {name, false, false, true, flag};
    return &plot_rule;
  }
  for (const OptionRule& rule : kOptions) {
    if (rule.name != name) continue;
    const bool allowed = command == Command::kFit    ? rule.fit
                         : command == Command::kEval ? rule.eval
                                                     : rule.plot;
    return allowed ? &rule : nullptr;
  }
  return nullptr;
}

BatchError ApplyOption(std::string_view name, std::string_view value, Request& r) {
  if (bool flag = false; r.command == Command::kPlot && IsPlotOption(name, flag))
    return ApplyPlotOption(name, value, r.plot);
  if (name == "--help") r.help = true;
  if (name == "--version") r.version = true;
  if (name == "--json") r.json = true;
  if (name == "--sigma") r.fit.sigma = true;
  if (name == "--absolute-sigma") r.fit.sigma = r.fit.absolute_sigma = true;
  if (name == "--fit") r.fit_first = true;
  if (name == "--start") return ParseLetterValues(value, name, r.fit.start);
  if (name == "--fix") return ParseFixList(value, r.fit);
  if (name == "--bounds") return ParseBounds(value, r.fit);
  if (name == "--method") return ParseMethod(value, r.fit);
  if (name == "--max-iter") return ParseMaxIterations(value, r.fit);
  if (name == "--columns") return ParseColumns(value, r.data);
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
// letter value, by the command's order.
BatchError TakePositional(const std::string& word, std::vector<std::string>& positional,
                          Request& r) {
  if (r.command == Command::kEval && !positional.empty()) {
    double x = 0;
    if (word.find('=') != std::string::npos) return ParseLetterValues(word, word, r.fit.start);
    if (!ParseNumber(word, x))
      return BadOption("« " + word + " » n'est ni un nombre ni une valeur de lettre (A=...).");
    r.eval_x.push_back(x);
    positional.push_back(word);
    return {};
  }
  // plot takes one or more data files, then perhaps the formula.
  const size_t most = r.command == Command::kFit ? 2 : r.command == Command::kPlot ? SIZE_MAX : 1;
  if (positional.size() >= most) return BadOption("argument en trop : « " + word + " ».");
  positional.push_back(word);
  return {};
}

// plot DATA... ['FORMULA']: the last word is the formula unless --formula
// gave it or the word names a file (several files, each an application
// file bringing its own formula).
void TakePlotFiles(std::vector<std::string> words, Request& r) {
  if (!r.formula && words.size() > 1 && !NamesAFile(words.back())) {
    r.formula = words.back();
    words.pop_back();
  }
  r.data.path = words[0];
  r.plot.more_data.assign(words.begin() + 1, words.end());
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
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  if (text.empty() || text[0] == '+') return false;
  double v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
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
    if (BatchError e = ApplyOption(name, value, r); e.failed()) return e;
  }
  if (r.help || r.version) return {};
  if (r.command == Command::kEval) {
    if (positional.empty()) return BadOption("eval : il manque la formule.");
    if (r.eval_x.empty()) return BadOption("eval : il manque au moins une valeur de X.");
    r.formula = positional[0];
    return {};
  }
  if (positional.empty()) return BadOption(args[0] + " : il manque le fichier de données.");
  if (r.command == Command::kPlot) {
    TakePlotFiles(positional, r);
  } else {
    r.data.path = positional[0];
    if (positional.size() > 1) r.formula = positional[1];
  }
  if (r.command == Command::kPlot && r.output_path.empty())
    return BadOption("plot : il manque le fichier image (-o IMAGE.png|svg|pdf|bmp).");
  if (r.command == Command::kPlot)
    if (BatchError e = CheckPlotOptions(r.plot, r.output_path, r.fit_first); e.failed()) return e;
  if (r.fit.sigma && !r.data.columns.empty() && r.data.columns.size() < 3)
    return BadOption("--sigma : --columns doit nommer une troisième colonne.");
  return {};
}

}  // namespace korvelan::batch

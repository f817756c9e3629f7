#include "batch/BatchFitMany.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>

#include "batch/BatchArguments.h"
#include "batch/BatchData.h"
#include "batch/BatchFit.h"
#include "batch/BatchFormula.h"
#include "batch/BatchReport.h"
#include "batch/BatchThreads.h"
#include "batch/BatchUncertainty.h"

namespace korvelan::batch {

namespace {

constexpr const char* kPrefix = "korvelan : ";

constexpr const char* kHelp =
    "korvelan fit-many DONNEES... 'FORMULE' [--group COLONNE] [options de fit]\n"
    "  Un ajustement par groupe de points, sur tous les coeurs : les groupes sont\n"
    "  les valeurs de la colonne COLONNE (un numéro à partir de 1 ou un nom\n"
    "  d'en-tête) d'un seul tableau, ou sans --group chaque fichier DONNEES.\n"
    "  Une ligne JSON par groupe, dans l'ordre de lecture : les champs de\n"
    "  korvelan fit --json, plus \"group\" et \"exit_code\". Le code de sortie est\n"
    "  le plus élevé des groupes. Sans --columns, x et y sont les deux premières\n"
    "  colonnes autres que celle du groupe. Options : celles de korvelan fit.\n";

struct Group {
  std::string name;
  BatchData data;
  BatchError error;  // the group's points could not be read
};

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// The fields of a table line, by the table's rule: ";" first, then tabs,
// then commas, then blanks.
std::vector<std::string> FieldsOf(std::string_view body, char separator) {
  std::vector<std::string> fields;
  if (separator == ' ') {
    std::istringstream words{std::string(body)};
    for (std::string w; words >> w;) fields.push_back(w);
    return fields;
  }
  size_t start = 0;
  for (;;) {
    const size_t end = body.find(separator, start);
    fields.emplace_back(
        Trimmed(body.substr(start, end == std::string_view::npos ? end : end - start)));
    if (end == std::string_view::npos) return fields;
    start = end + 1;
  }
}

char SeparatorOf(const std::vector<std::string_view>& bodies) {
  bool tab = false, comma = false;
  for (std::string_view b : bodies) {
    if (b.find(';') != std::string_view::npos) return ';';
    tab = tab || b.find('\t') != std::string_view::npos;
    comma = comma || b.find(',') != std::string_view::npos;
  }
  return tab ? '\t' : comma ? ',' : ' ';
}

// The group column, 0-based, from a number or from the header's names.
BatchError GroupColumn(const std::string& column_name, const std::vector<std::string>& header,
                       bool& has_header, size_t& column) {
  double number = 0;
  if (ParseNumber(column_name, number) && number >= 1 && number == static_cast<size_t>(number)) {
    column = static_cast<size_t>(number) - 1;
    return {};
  }
  for (size_t c = 0; c < header.size(); ++c)
    if (header[c] == column_name) {
      column = c;
      has_header = true;
      return {};
    }
  return Fail(kExitBadOption, "--group : « " + column_name +
                                  " » n'est ni un numéro de colonne ni un nom de l'en-tête.");
}

// Splits one table into its groups, in the order they first appear, each
// a text table of its own lines (and the header) read by the table reader.
BatchError SplitTable(const DataSource& source, const std::string& column_name, bool sigma,
                      bool xsigma, std::vector<Group>& groups) {
  std::ifstream file;
  const bool standard_input = source.path == "-";
  if (!standard_input) {
    file.open(source.path, std::ios::binary);
    if (!file) return Fail(kExitNoFile, "impossible d'ouvrir " + source.path + ".");
  }
  std::istream& in = standard_input ? std::cin : file;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::vector<std::string_view> bodies;
  std::vector<size_t> body_line;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string_view body = lines[i];
    body = Trimmed(body.substr(0, body.find('#')));
    if (!body.empty()) {
      bodies.push_back(body);
      body_line.push_back(i);
    }
  }
  if (bodies.empty()) return Fail(kExitBadLine, source.path + " : aucun point n'a pu être lu.");
  const char separator = SeparatorOf(std::vector<std::string_view>(
      bodies.begin(), bodies.begin() + std::min<size_t>(2, bodies.size())));
  bool has_header = false;
  size_t column = 0;
  if (BatchError e = GroupColumn(column_name, FieldsOf(bodies[0], separator), has_header, column);
      e.failed())
    return e;
  DataSource each = source;
  if (each.columns.empty())
    for (int c = 1; each.columns.size() < (xsigma ? 4u : sigma ? 3u : 2u); ++c)
      if (static_cast<size_t>(c) != column + 1) each.columns.push_back(c);
  // A first line whose x is no number is the header of every group.
  double x = 0;
  const std::vector<std::string> first = FieldsOf(bodies[0], separator);
  const size_t x_column = static_cast<size_t>(each.columns[0]) - 1;
  has_header = has_header || x_column >= first.size() || !ParseNumber(first[x_column], x);
  const std::string header = has_header ? std::string(bodies[0]) + "\n" : "";
  std::map<std::string, size_t> index;
  std::vector<std::string> texts;
  for (size_t b = has_header ? 1 : 0; b < bodies.size(); ++b) {
    const std::vector<std::string> fields = FieldsOf(bodies[b], separator);
    if (column >= fields.size())
      return Fail(kExitBadLine, source.path + ", ligne " + std::to_string(body_line[b] + 1) +
                                    " : pas de colonne de groupe.");
    auto [at, added] = index.emplace(fields[column], texts.size());
    if (added) {
      texts.push_back(header);
      groups.push_back(Group{fields[column], {}, {}});
    }
    texts[at->second] += std::string(bodies[b]) + "\n";
  }
  for (size_t g = 0; g < groups.size(); ++g)
    groups[g].error = ParseDataText(texts[g], source.path + " (groupe " + groups[g].name + ")",
                                    each, sigma, groups[g].data, xsigma);
  return {};
}

std::string Refused(const BatchError& e, const std::string& tail, int& code) {
  code = e.code;
  return "{\"status\": \"refused\", \"message\": " + JsonString(e.message) + tail +
         ", \"exit_code\": " + std::to_string(code) + "}\n";
}

// One group's line: the fit command's JSON output (with the uncertainties
// the options ask for) plus its group and exit code, or the refusal's
// message.
std::string FitGroup(const Request& command, const WideFormula& formula, const Group& group,
                     int& code) {
  const std::string tail = ", \"group\": " + JsonString(group.name);
  if (group.error.failed()) return Refused(group.error, tail, code);
  const std::vector<BatchData> sets{group.data};
  const FitInput input{&sets, &formula, false};
  FitOutcome outcome;
  if (BatchError e = RunBatchFit(command.fit, input, outcome); e.failed())
    return Refused(e, tail, code);
  UncertaintyResult uncertainty;
  if (BatchError e = ComputeBatchUncertainty(command, input, outcome, uncertainty); e.failed())
    return Refused(e, tail, code);
  code = ExitCodeOf(outcome.verdict);
  std::string json = FitOutputJson(command, outcome, uncertainty);
  json.resize(json.size() - 2);  // its closing "}\n"
  return json + tail + ", \"exit_code\": " + std::to_string(code) + "}\n";
}

int Refuse(const BatchError& e, std::string& err) {
  err += kPrefix + e.message + "\n";
  return e.code;
}

}  // namespace

bool IsFitManyWord(const std::string& word) {
  return word == "fit-many";
}

int RunFitMany(const std::vector<std::string>& args, std::string& out, std::string& err) {
  std::vector<std::string> fit_args{"fit"};
  std::string group_column;
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--help") {
      out += kHelp;
      return kExitOk;
    }
    if (args[i] == "--group") {
      if (i + 1 >= args.size())
        return Refuse(Fail(kExitBadOption, "--group : il manque la colonne."), err);
      group_column = args[++i];
    } else {
      fit_args.push_back(args[i]);
    }
  }
  Request r;
  if (BatchError e = ParseBatchArguments(fit_args, r); e.failed()) return Refuse(e, err);
  if (!r.formula) return Refuse(Fail(kExitBadOption, "fit-many : il manque la formule."), err);
  if (!r.residuals_path.empty() || !r.save_path.empty() || !r.uncertainty.profile_trace.empty())
    return Refuse(
        Fail(kExitBadOption,
             "fit-many : --residuals, --save et --profile-trace ne s'appliquent qu'à fit."),
        err);
  if (!group_column.empty() && r.data.size() != 1)
    return Refuse(Fail(kExitBadOption, "--group : un seul fichier de données est attendu."), err);
  WideFormula formula;
  if (BatchError e = CompileWideBatchFormula(*r.formula, formula); e.failed())
    return Refuse(e, err);
  std::vector<Group> groups;
  if (!group_column.empty()) {
    if (BatchError e = SplitTable(r.data[0], group_column, r.fit.sigma, r.fit.xsigma, groups);
        e.failed())
      return Refuse(e, err);
  } else {
    for (const DataSource& source : r.data) {
      groups.push_back(Group{source.path, {}, {}});
      groups.back().error = LoadData(source, r.fit.sigma, r.fit.xsigma, groups.back().data);
    }
  }
  Request command = r;
  command.json = true;
  command.fit.threads = 1;
  // lm and mc fit the program's one compiled formula: one group at a time.
  const size_t threads = r.fit.method != Method::kTrustRegion ? 1 : ThreadsFor(0, groups.size());
  std::vector<std::string> lines(groups.size());
  std::vector<int> codes(groups.size(), kExitOk);
  RowDealer dealer(groups.size(), 1);
  RunOnThreads(threads, [&] {
    for (size_t begin = 0, end = 0; dealer.Next(begin, end);)
      for (size_t g = begin; g < end; ++g)
        lines[g] = FitGroup(command, formula, groups[g], codes[g]);
  });
  for (const std::string& line : lines) out += line;
  return codes.empty() ? kExitOk : *std::max_element(codes.begin(), codes.end());
}

}  // namespace korvelan::batch

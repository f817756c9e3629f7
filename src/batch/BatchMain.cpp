#include "batch/BatchMain.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>

#include "batch/BatchArguments.h"
#include "batch/BatchCoefficients.h"
#include "batch/BatchData.h"
#include "batch/BatchEval.h"
#include "batch/BatchFiles.h"
#include "batch/BatchFit.h"
#include "batch/BatchFitMany.h"
#include "batch/BatchFormula.h"
#include "batch/BatchHelp.h"
#include "batch/BatchPlot.h"
#include "batch/BatchPlotBands.h"
#include "batch/BatchReport.h"
#include "batch/BatchUncertainty.h"
#include "platform/Cp437.h"

namespace korvelan::batch {

namespace {

constexpr const char* kPrefix = "korvelan : ";

// A closed standard output would let the next file opened take descriptor
// 1, and the report would end up in it: /dev/null opened read-only holds
// the place, and writing the report there fails as it should.
void ReserveClosedStandardOutput() {
  if (::fcntl(STDOUT_FILENO, F_GETFD) != -1 || errno != EBADF) return;
  const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (fd >= 0 && fd != STDOUT_FILENO) {
    ::dup2(fd, STDOUT_FILENO);
    ::close(fd);
  }
}

int Report(const BatchError& e, std::string& err) {
  err += kPrefix + e.message + "\n";
  return e.code;
}

// The formula of a fit or a plot, compiled in the wide form: given on the
// command line, or the application file's own when there is one data set.
BatchError SetUpFormula(const Request& r, const std::vector<BatchData>& sets, WideFormula& formula,
                        bool& has_formula, bool& from_file) {
  from_file = !r.formula && sets.size() == 1 && sets.front().from_application &&
              !sets.front().formula.empty();
  has_formula = r.formula || from_file;
  if (!has_formula) return {};
  return CompileWideBatchFormula(from_file ? Cp437ToUtf8(sets.front().formula) : *r.formula,
                                 formula);
}

BatchError LoadSets(const Request& r, std::vector<BatchData>& sets) {
  sets.assign(r.data.size(), BatchData{});
  for (size_t s = 0; s < r.data.size(); ++s)
    if (BatchError e = LoadData(r.data[s], r.fit.sigma, r.fit.xsigma, sets[s]); e.failed())
      return e;
  return {};
}

// A verdict other than converged leaves its line on standard error, and
// each note of the statistics one line.
int VerdictExit(const FitOutcome& outcome, std::string& err) {
  const int code = ExitCodeOf(outcome.verdict);
  if (code != kExitOk) err += kPrefix + outcome.message + "\n";
  if (outcome.has_statistics)
    for (const std::string& note : StatisticsNotes(outcome.statistics))
      err += kPrefix + note + "\n";
  return code;
}

// --save is refused before the fit when the program's files cannot hold
// its result.
BatchError CheckSave(const Request& r, const WideFormula& formula) {
  if (r.save_path.empty()) return {};
  const std::string ext = FileExtension(r.save_path);
  if (ext != ".COE" && ext != ".GEN")
    return Fail(kExitBadOption,
                "--save : le nom doit finir par .GEN ou .COE (" + r.save_path + ").");
  if (r.fit.method != Method::kTrustRegion) return {};
  if (r.data.size() > 1)
    return Fail(kExitMethodRefused,
                "--save : les fichiers du programme ne tiennent qu'un jeu de données.");
  if (!IsProgramForm(formula))
    return Fail(kExitMethodRefused,
                "--save : les fichiers du programme ne tiennent que les coefficients A à F, dans "
                "cet ordre, d'une formule du programme (au plus six, 100 caractères).");
  return {};
}

int RunFit(const Request& r, std::string& out, std::string& err) {
  std::vector<BatchData> sets;
  if (BatchError e = LoadSets(r, sets); e.failed()) return Report(e, err);
  WideFormula formula;
  bool has_formula = false, from_file = false;
  if (BatchError e = SetUpFormula(r, sets, formula, has_formula, from_file); e.failed())
    return Report(e, err);
  if (!has_formula) return Report(Fail(kExitBadOption, "fit : il manque la formule."), err);
  if (BatchError e = CheckSave(r, formula); e.failed()) return Report(e, err);
  FitOutcome outcome;
  if (BatchError e = RunBatchFit(r.fit, FitInput{&sets, &formula, from_file}, outcome); e.failed())
    return Report(e, err);
  UncertaintyResult uncertainty;
  if (BatchError e =
          ComputeBatchUncertainty(r, FitInput{&sets, &formula, from_file}, outcome, uncertainty);
      e.failed())
    return Report(e, err);
  out += r.json ? FitOutputJson(r, outcome, uncertainty) : FitOutputText(r, outcome, uncertainty);
  if (!r.residuals_path.empty())
    if (BatchError e = WriteResiduals(r.residuals_path, outcome); e.failed()) return Report(e, err);
  if (!r.save_path.empty() && outcome.verdict != Verdict::kFailed)
    if (BatchError e = SaveCoefficients(r.save_path, outcome); e.failed()) return Report(e, err);
  return VerdictExit(outcome, err);
}

// The values and fixed flags of a plot's parameters (every coefficient of
// every set, as a fit of the sets lays them out) from the options alone (a
// plot without a fit), by the same rules as a fit's start.
BatchError StartValues(const Request& r, const BatchData& data, const ParameterLayout& layout,
                       bool from_file, ParameterStart& start) {
  FileCoefficients file;
  if (from_file) {
    file.file = data.name;
    for (int k = 1; k <= data.coefficient_count; ++k)
      file.value.push_back(data.coefficients[static_cast<size_t>(k)]);
  }
  return ResolveParameters(r.fit, layout, from_file ? &file : nullptr, start);
}

// A plot's parameters after its fit, by name: values, fixed flags and the
// standard errors a fit that did not fail gave.
void FittedValues(const FitOutcome& outcome, const ParameterLayout& layout, bool fitted,
                  ParameterStart& values, std::vector<std::optional<double>>& errors) {
  const size_t n = layout.names.size();
  values.value.assign(n, 0);
  values.fixed.assign(n, false);
  errors.assign(n, std::nullopt);
  for (size_t p = 0; p < n; ++p)
    for (size_t q = 0; q < outcome.names.size(); ++q) {
      if (outcome.names[q] != layout.names[p]) continue;
      values.value[p] = outcome.values[q];
      values.fixed[p] = outcome.fixed[q];
      if (fitted && outcome.has_statistics && q < outcome.statistics.coefficient.size() &&
          outcome.statistics.coefficient[q].has_error)
        errors[p] = outcome.statistics.coefficient[q].standard_error;
    }
}

// One or more data sets, each with its points, F with the set's
// coefficients (fitted together with --fit, --shared ones shared) and
// their standard errors.
int RunPlot(const Request& r, std::string& err) {
  std::vector<BatchData> sets;
  if (BatchError e = LoadSets(r, sets); e.failed()) return Report(e, err);
  WideFormula formula;
  bool has_formula = false, from_file = false;
  if (BatchError e = SetUpFormula(r, sets, formula, has_formula, from_file); e.failed())
    return Report(e, err);
  std::vector<PlotInput> inputs(sets.size());
  for (size_t s = 0; s < sets.size(); ++s) inputs[s].data = &sets[s];
  if (r.fit_first && !has_formula)
    return Report(Fail(kExitBadOption, "plot --fit : il manque la formule (--formula)."), err);
  if (!has_formula) {
    if (BatchError e = RenderPlot(inputs, r); e.failed()) return Report(e, err);
    return kExitOk;
  }
  ParameterLayout layout;
  if (BatchError e = LayoutParameters(formula.names, sets.size(), r.fit.shared, layout); e.failed())
    return Report(e, err);
  int code = kExitOk;
  ParameterStart values;
  std::vector<std::optional<double>> errors(layout.names.size());
  PlotBands bands;
  bool fitted = false;
  double distance = 0;
  if (r.fit_first) {
    FitOutcome outcome;
    if (BatchError e = RunBatchFit(r.fit, FitInput{&sets, &formula, from_file}, outcome);
        e.failed())
      return Report(e, err);
    // A doubtful fit is kept, as the fit command's default answer keeps it.
    fitted = outcome.verdict != Verdict::kFailed;
    distance = outcome.distance;
    FittedValues(outcome, layout, fitted, values, errors);
    code = VerdictExit(outcome, err);
    if (r.plot.band_level) {
      if (!fitted) {
        err += kPrefix + std::string("--band : pas de bande sans ajustement.") + "\n";
      } else if (BatchError e =
                     ComputePlotBands(r, FitInput{&sets, &formula, from_file}, outcome, bands);
                 e.failed()) {
        return Report(e, err);
      }
      for (const std::string& note : bands.notes) err += kPrefix + note + "\n";
    }
  } else if (BatchError e = StartValues(r, sets.front(), layout, from_file, values); e.failed()) {
    return Report(e, err);
  }
  // The viewer's own picture, letters and all, for the program's form.
  CoefficientSetup program;
  const bool program_form = !CompileProgramFormula(formula, "plot", program).failed();
  for (size_t s = 0; s < sets.size(); ++s) {
    PlotInput& input = inputs[s];
    input.formula = &formula;
    input.program_form = program_form;
    input.coefficients = program;
    input.fitted = fitted;
    input.distance = distance;
    for (size_t parameter : layout.maps[s]) {
      input.values.push_back(values.value[parameter]);
      input.fixed.push_back(values.fixed[parameter]);
      input.errors.push_back(errors[parameter]);
    }
    SetLettersByName(formula.names, input.values, input.fixed, input.coefficients);
    if (s < bands.confidence.size()) {
      input.confidence = bands.confidence[s];
      input.prediction = bands.prediction[s];
    }
  }
  if (BatchError e = RenderPlot(inputs, r); e.failed()) return Report(e, err);
  return code;
}

}  // namespace

bool IsBatchCommandWord(int argc, const char* const* argv) {
  return argc >= 2 && (IsCommandWord(argv[1]) || IsFitManyWord(argv[1]));
}

int RunBatchCommand(const std::vector<std::string>& args, std::string& out, std::string& err) {
  if (!args.empty() && IsFitManyWord(args[0])) return RunFitMany(args, out, err);
  if (args.empty() || !CommandOf(args[0]))
    return Report(RefuseUnknownCommand(args.empty() ? std::string_view() : args[0]), err);
  Request r;
  if (BatchError e = ParseBatchArguments(args, r); e.failed()) {
    e.message += " (korvelan " + args[0] + " --help pour l'aide)";
    return Report(e, err);
  }
  if (r.help) {
    out += BatchHelpText(r.command);
    return kExitOk;
  }
  if (r.version) {
    out += std::string("KORVELAN ") + KORVELAN_VERSION + "\n";
    return kExitOk;
  }
  switch (r.command) {
    case Command::kEval:
      if (BatchError e = RunBatchEval(r, out); e.failed()) return Report(e, err);
      return kExitOk;
    case Command::kPlot:
      return RunPlot(r, err);
    case Command::kFit:
      break;
  }
  return RunFit(r, out, err);
}

int RunBatchMain(int argc, const char* const* argv) {
  ReserveClosedStandardOutput();
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string out, err;
  int code = RunBatchCommand(args, out, err);
  const bool written = std::fwrite(out.data(), 1, out.size(), stdout) == out.size() &&
                       std::fflush(stdout) == 0 && !std::ferror(stdout);
  if (!written) {
    // What the command said is lost: it cannot end as a success.
    err += kPrefix + std::string("Impossible d'écrire la sortie standard.\n");
    code = kExitCannotWrite;
  }
  std::fwrite(err.data(), 1, err.size(), stderr);
  return code;
}

}  // namespace korvelan::batch

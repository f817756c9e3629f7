#include "batch/BatchMain.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>

#include "batch/BatchArguments.h"
#include "batch/BatchData.h"
#include "batch/BatchFiles.h"
#include "batch/BatchFit.h"
#include "batch/BatchFormula.h"
#include "batch/BatchHelp.h"
#include "batch/BatchPlot.h"
#include "batch/BatchReport.h"
#include "formula/Evaluator.h"
#include "platform/Cp437.h"
#include "platform/Real6.h"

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

// The formula of a fit or a plot: given on the command line, or the
// application file's own.
BatchError SetUpFormula(const Request& r, const BatchData& data, CoefficientSetup& setup,
                        bool& has_formula) {
  const bool from_file = !r.formula && data.from_application && !data.formula.empty();
  has_formula = r.formula || from_file;
  if (!has_formula) return {};
  if (BatchError e = CompileBatchFormula(from_file ? data.formula : *r.formula, from_file, setup);
      e.failed())
    return e;
  return ResolveCoefficients(r.fit, &data, from_file, setup);
}

// A verdict other than converged leaves its line on standard error.
int VerdictExit(const FitOutcome& outcome, std::string& err) {
  const int code = ExitCodeOf(outcome.verdict);
  if (code != kExitOk) err += kPrefix + outcome.message + "\n";
  if (outcome.has_statistics)
    for (const std::string& note : StatisticsNotes(outcome.statistics))
      err += kPrefix + note + "\n";
  return code;
}

int RunFit(const Request& r, std::string& out, std::string& err) {
  BatchData data;
  if (BatchError e = LoadData(r.data, r.fit.sigma, data); e.failed()) return Report(e, err);
  CoefficientSetup setup;
  bool has_formula = false;
  if (BatchError e = SetUpFormula(r, data, setup, has_formula); e.failed()) return Report(e, err);
  if (!has_formula) return Report(Fail(kExitBadOption, "fit : il manque la formule."), err);
  FitOutcome outcome;
  if (BatchError e = RunBatchFit(r.fit, data, setup, outcome); e.failed()) return Report(e, err);
  out += r.json ? FitReportJson(outcome) : FitReportText(outcome);
  if (!r.residuals_path.empty())
    if (BatchError e = WriteResiduals(r.residuals_path, outcome); e.failed()) return Report(e, err);
  if (!r.save_path.empty() && outcome.verdict != Verdict::kFailed)
    if (BatchError e = SaveCoefficients(r.save_path, outcome); e.failed()) return Report(e, err);
  return VerdictExit(outcome, err);
}

int RunEval(const Request& r, std::string& out, std::string& err) {
  CoefficientSetup setup;
  if (BatchError e = CompileBatchFormula(*r.formula, false, setup); e.failed())
    return Report(e, err);
  if (BatchError e = ResolveCoefficients(r.fit, nullptr, false, setup); e.failed())
    return Report(e, err);
  // Numbers as the program reads a typed number: 6-byte reals.
  for (int k = 1; k <= setup.count; ++k)
    setup.value[static_cast<size_t>(k)] = RoundToReal6(setup.value[static_cast<size_t>(k)]);
  std::vector<EvalResult> results;
  bool any_error = false;
  for (double x : r.eval_x) {
    EvalResult result;
    result.x = RoundToReal6(x);
    result.value =
        EvaluateFormula(TheCompiledFormula(), 0, result.x, &setup.value[1], result.error);
    if (result.error != 0) {
      result.message = Cp437ToUtf8(RuntimeErrorText(result.error));
      any_error = true;
    }
    results.push_back(result);
  }
  out += r.json ? EvalReportJson(results) : EvalReportText(results);
  if (!any_error) return kExitOk;
  return Report(Fail(kExitEvaluationError, "F n'a pas de valeur en l'un des X demandés."), err);
}

// One data set of a plot: its points, its formula and coefficients, and
// its fit when --fit asks for one; the fit's exit code goes to `code`
// (the worst of the sets).
BatchError SetUpPlotSet(const Request& r, const std::string& path, BatchData& data,
                        PlotInput& input, int& code, std::string& err) {
  DataSource source = r.data;
  source.path = path;
  if (BatchError e = LoadData(source, r.fit.sigma, data); e.failed()) return e;
  input.data = &data;
  if (BatchError e = SetUpFormula(r, data, input.coefficients, input.has_formula); e.failed())
    return e;
  if (!r.fit_first) return {};
  if (!input.has_formula)
    return Fail(kExitBadOption, "plot --fit : il manque la formule (--formula).");
  FitOutcome outcome;
  if (BatchError e = RunBatchFit(r.fit, data, input.coefficients, outcome); e.failed()) return e;
  // A doubtful fit is kept, as the fit command's default answer keeps it.
  input.fitted = outcome.verdict != Verdict::kFailed;
  input.coefficients = outcome.coefficients;
  input.distance = outcome.distance;
  input.has_statistics = outcome.has_statistics && input.fitted;
  input.statistics = outcome.statistics;
  code = std::max(code, VerdictExit(outcome, err));
  return {};
}

int RunPlot(const Request& r, std::string& err) {
  std::vector<std::string> paths = {r.data.path};
  paths.insert(paths.end(), r.plot.more_data.begin(), r.plot.more_data.end());
  std::vector<BatchData> data(paths.size());
  std::vector<PlotInput> sets(paths.size());
  int code = kExitOk;
  for (size_t i = 0; i < paths.size(); ++i)
    if (BatchError e = SetUpPlotSet(r, paths[i], data[i], sets[i], code, err); e.failed())
      return Report(e, err);
  if (BatchError e = RenderPlot(sets, r); e.failed()) return Report(e, err);
  return code;
}

}  // namespace

bool IsBatchCommandWord(int argc, const char* const* argv) {
  return argc >= 2 && IsCommandWord(argv[1]);
}

int RunBatchCommand(const std::vector<std::string>& args, std::string& out, std::string& err) {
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
      return RunEval(r, out, err);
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

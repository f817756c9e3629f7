#pragma once
// The uncertainties of a batch fit: its information criteria (always), the
// confidence and prediction bands of --band, the profile-likelihood
// intervals of --profile (and their trace), as key-value lines, JSON
// members, and the human-readable report of --report.

#include <string>
#include <string_view>
#include <vector>

#include "batch/BatchExit.h"
#include "batch/BatchFit.h"
#include "batch/BatchRequest.h"
#include "fit/ConfidenceBands.h"
#include "fit/InformationCriteria.h"
#include "fit/ProfileIntervals.h"

namespace korvelan::batch {

// True for the options of UncertaintyOptions (fit's only), and for those of
// them that take no value.
bool IsUncertaintyOption(std::string_view name);
bool IsUncertaintyFlag(std::string_view name);
// Applies one of them (its value as written); kExitBadOption for a value
// that does not parse.
BatchError ApplyUncertaintyOption(std::string_view name, std::string_view value,
                                  UncertaintyOptions& options);
// Once every option is read: an option that goes with another that is not
// there, or two that exclude each other, is kExitBadOption.
BatchError CheckUncertaintyOptions(const Request& request);

struct UncertaintyResult {
  InformationCriteria criteria;  // available only with statistics
  bool band_asked = false;
  std::vector<ConfidenceBand> bands;  // one per data set
  bool profile_asked = false;
  ProfileResult profile;
  std::vector<std::string> names;  // the parameters, as the outcome names them
  std::vector<std::string> notes;  // UTF-8: why a band or a profile is missing
};

// Computes what the request asks for on the fitted outcome; writes the
// profile's trace (kExitCannotWrite when it cannot).
BatchError ComputeBatchUncertainty(const Request& request, const FitInput& input,
                                   const FitOutcome& outcome, UncertaintyResult& result);

// The fit's whole output: the key-value lines (or the report) and these
// lines, or one JSON object with these members (and "report").
std::string FitOutputText(const Request& request, const FitOutcome& outcome,
                          const UncertaintyResult& result);
std::string FitOutputJson(const Request& request, const FitOutcome& outcome,
                          const UncertaintyResult& result);

// The report of --report, UTF-8, in French.
std::string FitSummaryReport(const FitOutcome& outcome, const UncertaintyResult& result);

}  // namespace korvelan::batch

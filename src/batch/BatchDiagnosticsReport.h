#pragma once
// The diagnostics of a fit in the reports: text lines `termination`,
// `evaluations`, `max_gradient`, `rank`, `condition`, `undetermined`,
// `at_bound` (names, `-` for none), one `warnings` line per warning and one
// `note` line per note, then the many starts' counts; the same keys in JSON.

#include <string>
#include <vector>

#include "batch/BatchFit.h"

namespace korvelan::batch {

std::string DiagnosticsText(const FitOutcome& outcome);

// The JSON members, each led by ", " (the notes apart: DiagnosticsNotes).
std::string DiagnosticsJson(const FitOutcome& outcome);

// The diagnostics' notes, after those of the statistics in the report.
std::vector<std::string> DiagnosticsNotes(const FitOutcome& outcome);

}  // namespace korvelan::batch

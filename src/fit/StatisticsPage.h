#pragma once
// The statistics page of a fit: where the fit command waits on its result
// screen (for a key, or for the answer to the doubtful question), F2 shows
// the standard errors, the correlations and the quality figures of the fit,
// then gives the result screen back exactly as it was. A hint for F2 stands
// on line 25; every other key does what it did before.

#include <cstdint>
#include <string>
#include <vector>

#include "fit/FitProblem.h"
#include "fit/FitStatistics.h"

namespace korvelan {

// The fit as the command holds it when it waits.
struct StatisticsRequest {
  const FitProblem& problem;
  const CoefficientBlock& coefficients;  // the working coefficients
  int16_t count;
  double distance;  // the distance the engine reported
};

// The statistics of the request (ComputeFitStatistics).
FitStatistics StatisticsOf(const StatisticsRequest& request);

// The lines of the page (CP437), each shorter than 80 columns, at most 23.
std::vector<std::string> StatisticsPageLines(const FitStatistics& statistics);

// Shows the page until a key or a click, then restores the screen, the
// cursor and the text attribute as they were.
void ShowStatisticsPage(const StatisticsRequest& request);

// The wait of the result screen ("Taper une touche"): a key or a click
// ends it, F2 shows the page and waits again.
void WaitOfferingStatistics(const StatisticsRequest& request);

// The doubtful question's answer as AskYesNo reads it (upper case, 'O' for
// the left button, 'N' for the right one); F2 shows the page and the
// question waits again.
char AskYesNoOfferingStatistics(const StatisticsRequest& request);

}  // namespace korvelan

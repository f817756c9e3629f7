#pragma once
// The trust-region fit of the wide form of the formula: one joint problem
// over every data set, the coefficients that --shared names one parameter
// for all sets and every other one a parameter per set, weights 1/sigma^2
// per set with --sigma; with --xsigma the orthogonal distance regression of
// one set (sigma of x and of y per point). The statistics are those of the
// joint problem: over all points, with R^2 per set too.

#include "batch/BatchCoefficients.h"
#include "batch/BatchExit.h"
#include "batch/BatchFit.h"

namespace korvelan::batch {

// The application file's coefficients when its own formula, in the
// program's form, is fitted: its letters by position.
bool FileCoefficientsOf(const FitInput& input, FileCoefficients& file);

BatchError RunWideFit(const FitOptions& options, const FitInput& input, FitOutcome& outcome);

}  // namespace korvelan::batch

#pragma once
// The files a batch fit writes on request: the residual table, and the
// fitted coefficients in the program's own formats (.GEN, .COE).

#include <string>

#include "batch/BatchExit.h"
#include "batch/BatchFit.h"

namespace korvelan::batch {

// One line per point: x, y, F(x) and the residual y - F(x), after a
// "# x y F(x) residu" line. F is the compiled formula.
BatchError WriteResiduals(const std::string& path, const FitOutcome& outcome);

// FILE.GEN: the whole application (formula, coefficients, flags, points, at
// most 100); FILE.COE: the coefficient record. Any other extension is
// kExitBadOption; a file that cannot be written kExitCannotWrite.
BatchError SaveCoefficients(const std::string& path, const FitOutcome& outcome);

// The extension of a file name in upper case (".PNG"), empty when it has none.
std::string FileExtension(const std::string& path);

// kExitCannotWrite with its French line.
BatchError CannotWrite(const std::string& path);

// Writes bytes to a host file; false when it cannot be written whole.
bool WriteHostFile(const std::string& path, const void* bytes, size_t size);

}  // namespace korvelan::batch

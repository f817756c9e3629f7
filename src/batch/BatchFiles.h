#pragma once
// The files a batch fit writes on request: the residual table, and the
// fitted coefficients in the program's own formats (.GEN, .COE).

#include <string>
#include <string_view>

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

// kExitCannotWrite with its French line; `error` the errno of the step that
// failed, 0 when there is none to tell.
BatchError CannotWrite(const std::string& path, int error = 0);

// Every output file of the batch commands goes through here: the host file
// replaced whole or left as it was (output/HostFileWrite.h), kExitCannotWrite
// naming the reason otherwise.
BatchError WriteOutputFile(const std::string& path, std::string_view bytes);

}  // namespace korvelan::batch

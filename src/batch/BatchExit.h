#pragma once
// The exit codes of the batch commands, one per kind of outcome, and the
// error that carries one of them with its French line for standard error.
// The README lists the same codes for users.

#include <string>

namespace korvelan::batch {

enum ExitCode : int {
  kExitOk = 0,
  kExitFitFailed = 1,         // the engine ended on a fatal status
  kExitBadOption = 2,         // an option or a value that does not parse
  kExitNoFile = 3,            // a data file that cannot be opened
  kExitBadLine = 4,           // a data line that cannot be read
  kExitCompileError = 5,      // the formula does not compile
  kExitMissingStart = 6,      // a letter of the formula without a value
  kExitDoubtful = 7,          // the iteration limit ended the fit
  kExitMethodRefused = 8,     // mc or lm asked for what they cannot do
  kExitCannotWrite = 9,       // an output file that cannot be written
  kExitEvaluationError = 10,  // eval: F has no value at one of the X
  kExitDegenerate = 11,       // the fit ended with coefficients not determined
  kExitTooFewPoints = 12      // fewer points than adjusted coefficients
};

struct BatchError {
  int code = kExitOk;
  std::string message;  // UTF-8, French, without the final line feed
  bool failed() const { return code != kExitOk; }
};

inline BatchError Fail(int code, std::string message) {
  return BatchError{code, std::move(message)};
}

}  // namespace korvelan::batch

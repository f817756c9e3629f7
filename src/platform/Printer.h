#pragma once
// The first parallel port as a byte sink. Where the bytes go is the user's
// choice through KORVELAN_PRINTER: a device or file path, opened as given, or
// "|command" for a spooler that reads the bytes on its standard input. By
// default the file KORVELAN.PRN in the directory the program started in,
// kept to that folder as a drive's files are kept to their root (a link
// leading out of it is not written through) and written as they are: a
// hidden file beside it takes its place only once the whole job is on the
// disk. The sink is opened at the first byte of a job and closed by EndJob,
// so a finished page is a complete file.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DosFs.h"

namespace korvelan {

class Printer {
 public:
  Printer();
  ~Printer();

  void SetTarget(std::string target);  // as KORVELAN_PRINTER; empty = default
  void TargetFromEnvironment();
  const std::string& Target() const { return target_; }

  // Sends bytes; false when the sink cannot be opened or written.
  bool Send(uint8_t byte);
  bool Send(std::string_view bytes);
  // Ends the job: false when any of it failed (the sink could not be opened
  // or written, the default file not put in place, the spooler ended with an
  // error). Nothing sent since the last EndJob is a job that went well.
  bool EndJob();

  // Failures of the disk the default file is written to, for tests.
  void SetWriteFaults(const DosWriteFaults& faults);

  // Recording for tests and for the headless front-end: every byte sent.
  void SetRecording(bool on) { recording_ = on; }
  // With the sink disabled (headless runs) bytes are only recorded.
  void SetSinkEnabled(bool on) { sink_enabled_ = on; }
  const std::vector<uint8_t>& Recorded() const { return recorded_; }
  void ClearRecorded() { recorded_.clear(); }

 private:
  struct Sink;
  std::string target_;
  std::unique_ptr<Sink> sink_;
  bool recording_ = false;
  bool sink_enabled_ = true;
  std::vector<uint8_t> recorded_;
};

}  // namespace korvelan

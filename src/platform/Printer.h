#pragma once
// The first parallel port as a byte sink. Where the bytes go is the user's
// choice through KORVELAN_PRINTER: a device or file path, or "|command" for a
// spooler that reads the bytes on its standard input; by default the file
// KORVELAN.PRN in the directory the program started in. The sink is opened
// at the first byte of a job and closed by EndJob, so a finished page is a
// complete file.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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
  void EndJob();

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

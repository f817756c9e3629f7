#pragma once
// Shared by the batch tests: the program run as a process (its exit code,
// standard output and standard error), the data files beside the tests, a
// temporary folder, and a small reader of the numbers of a JSON answer.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace korvelan::batchtest {

inline std::string DataPath(const std::string& name) {
  return (std::filesystem::path(__FILE__).parent_path() / "data" / name).string();
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A folder removed with the test.
class TempDir {
 public:
  TempDir() {
    char templ[] = "/tmp/korvelan-batch-XXXXXX";
    const char* made = mkdtemp(templ);
    if (made != nullptr) dir_ = made;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

 private:
  std::string dir_;
};

struct ProcessResult {
  int code = -1;
  std::string out, err;
};

inline std::string Quote(const std::string& word) {
  std::string q = "'";
  for (char c : word) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// The program under test.
inline std::string Binary() {
  const char* binary = std::getenv("KORVELAN_BINARY");
  return binary ? binary : KORVELAN_BINARY;
}

// Runs the program with `args`; `input` is given on standard input.
inline ProcessResult RunKorvelan(const std::vector<std::string>& args,
                                 const std::string& input = "") {
  TempDir tmp;
  ProcessResult r;
  std::string command = Quote(Binary());
  for (const std::string& a : args) command += " " + Quote(a);
  {
    std::ofstream in(tmp.Path("stdin"), std::ios::binary);
    in << input;
  }
  command += " <" + Quote(tmp.Path("stdin")) + " >" + Quote(tmp.Path("stdout")) + " 2>" +
             Quote(tmp.Path("stderr"));
  const int status = std::system(command.c_str());
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = ReadFile(tmp.Path("stdout"));
  r.err = ReadFile(tmp.Path("stderr"));
  return r;
}

// Runs the program through the shell, in `dir` when it is not empty, with
// `redirections` (shell text: "<in.txt >/dev/full", ">&-", "<&-") after the
// arguments; standard error is captured, standard output too unless the
// redirections send it elsewhere.
inline ProcessResult RunKorvelanShell(const std::vector<std::string>& args,
                                      const std::string& redirections,
                                      const std::string& dir = "") {
  TempDir tmp;
  ProcessResult r;
  std::string command = Quote(Binary());
  for (const std::string& a : args) command += " " + Quote(a);
  const bool own_stdout =
      redirections.find('>') == std::string::npos || redirections.find("2>") != std::string::npos;
  if (own_stdout) command += " >" + Quote(tmp.Path("stdout"));
  command += " " + redirections + " 2>" + Quote(tmp.Path("stderr"));
  if (!dir.empty()) command = "cd " + Quote(dir) + " && " + command;
  const int status = std::system(command.c_str());
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = ReadFile(tmp.Path("stdout"));
  r.err = ReadFile(tmp.Path("stderr"));
  return r;
}

// The number after the first "key": at or after `from` in a JSON text; NaN
// when the key is missing or its value is not a number.
inline double JsonNumber(const std::string& json, const std::string& key, size_t from = 0) {
  const size_t at = json.find("\"" + key + "\":", from);
  if (at == std::string::npos) return std::nan("");
  const char* start = json.c_str() + at + key.size() + 3;
  char* end = nullptr;
  const double v = std::strtod(start, &end);
  return end == start ? std::nan("") : v;
}

// The text of a JSON string value after "key":.
inline std::string JsonText(const std::string& json, const std::string& key) {
  const size_t at = json.find("\"" + key + "\": \"");
  if (at == std::string::npos) return "";
  const size_t start = at + key.size() + 5;
  return json.substr(start, json.find('"', start) - start);
}

// The position of coefficient `letter`'s object in a fit's JSON.
inline size_t CoefficientAt(const std::string& json, char letter) {
  return json.find("\"" + std::string(1, letter) + "\": {\"value\"");
}

}  // namespace korvelan::batchtest

#pragma once
// Runs the real vantorel-cli executable and captures what it prints.
#include <signal.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vantorel::testing {

// A command line, and the same with more arguments at its end.
using Args = std::vector<std::string>;
inline Args Appended(Args args, const Args& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

struct CliResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs vantorel-cli with `args` and waits for it.
CliResult RunCli(const std::vector<std::string>& args);

// Starts vantorel-cli with `args` (standard output to `outPath`) without waiting.
int StartCli(const std::vector<std::string>& args, const std::string& outPath, const std::string& errPath);
int WaitCli(int pid);

std::string ReadFile(const std::string& path);
std::vector<std::string> Lines(const std::string& text);
std::vector<std::string> Fields(const std::string& line);
// One CSV row as column name -> text, by the header's names.
std::map<std::string, std::string> Named(const std::string& header, const std::string& row);
// A fresh path in the test's scratch directory.
std::string ScratchPath(const std::string& name);
// Writes `text` to the scratch file `name` and returns its path.
std::string WriteScratch(const std::string& name, const std::string& text);

// Kills a child that a failed test would otherwise leave running.
class ChildGuard {
 public:
  explicit ChildGuard(int pid) : pid_(pid) {}
  ~ChildGuard() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      WaitCli(pid_);
    }
  }
  int pid() const { return pid_; }
  int Wait() { return WaitCli(std::exchange(pid_, -1)); }

 private:
  int pid_;
};

}  // namespace vantorel::testing

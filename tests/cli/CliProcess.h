#pragma once
// Runs the real vantorel-cli executable and captures what it prints.
#include <string>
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
// A fresh path in the test's scratch directory.
std::string ScratchPath(const std::string& name);

}  // namespace vantorel::testing

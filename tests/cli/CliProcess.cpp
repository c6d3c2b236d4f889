/*
 * Starts the command-line program as a child process with its output sent to files, and reads and
 * splits that output. RunCli does a whole run: StartCli spawns the child, WaitCli reaps it and
 * turns its status into one number, and only then are the two files read, when they are complete.
 * Its files lie in a scratch directory shared by the whole process.
 */
#include "CliProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace vantorel::testing {

namespace {

// The test process's scratch directory, removed when the process ends.
struct ScratchDirectory {
  std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("vantorel-cli-tests-" + std::to_string(getpid()));
  ScratchDirectory() { std::filesystem::create_directories(path); }
  // Takes an error_code because an exception leaving a destructor would end the process.
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

}  // namespace

std::string ScratchPath(const std::string& name) {
  static const ScratchDirectory scratch;
  return (scratch.path / name).string();
}

std::string WriteScratch(const std::string& name, const std::string& text) {
  const std::string path = ScratchPath(name);
  // The temporary stream closes at the end of this statement, so the text is written out before
  // the path is returned.
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

int StartCli(const std::vector<std::string>& args, const std::string& outPath, const std::string& errPath) {
  std::vector<std::string> argv{VANTOREL_CLI_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> raw;
  // These pointers lead into the strings of argv, which must not change until the spawn.
  for (std::string& a : argv) raw.push_back(a.data());
  raw.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, raw[0], &actions, nullptr, raw.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

// A child ended by a signal gives 128 plus the signal's number, as in a shell: SIGKILL, 9, gives
// 137. The -1 of a failed start is passed on as -1.
int WaitCli(int pid) {
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

CliResult RunCli(const std::vector<std::string>& args) {
  static int counter = 0;
  const std::string out = ScratchPath("out-" + std::to_string(counter));
  const std::string err = ScratchPath("err-" + std::to_string(counter++));
  CliResult result;
  result.exitCode = WaitCli(StartCli(args, out, err));
  result.out = ReadFile(out);
  result.err = ReadFile(err);
  return result;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Splits at every comma, quoted or not. getline yields nothing after a last comma, so "a,," would
// give two fields without the line that adds the third.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
  if (!line.empty() && line.back() == ',') fields.emplace_back();  // an empty last field
  return fields;
}

// Values the row lacks become empty, and those beyond the header are dropped.
std::map<std::string, std::string> Named(const std::string& header, const std::string& row) {
  const auto names = Fields(header);
  auto values = Fields(row);
  values.resize(names.size());  // a trailing empty field
  std::map<std::string, std::string> named;
  for (size_t i = 0; i < names.size(); ++i) named[names[i]] = values[i];
  return named;
}

}  // namespace vantorel::testing

/*
 * Describes a single run as an Experiment of named TOML values, and opens the place its rows go
 * to: standard output, a device or a locked file.
 */
#include "RunRecord.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "ModelOptions.h"

namespace vantorel::study {

Experiment RunExperiment(const RunOptions& options, const RunSetup& setup) {
  Experiment e;
  e.command = "run";
  for (const ModelOption& option : ModelOptions()) {
    // Adding 2 skips the leading dashes, so --agents is recorded as agents.
    e.Add(option.flag + 2,
          option.Whole() ? TomlInteger(setup.params.*option.intField) : TomlNumber(option.Real(setup.params)));
  }
  for (const Institution i : kInstitutions) e.Add(Info(i).name, TomlText(options.startingSwitches[Index(i)]));
  std::vector<std::string> switches;
  for (const std::string& text : options.switchChanges) switches.push_back(TomlText(text));
  if (!switches.empty()) e.Add("switch", TomlArray(switches));
  e.Add("stream-state", TomlText(options.streamState));
  e.Add("rng", TomlText(options.rng));
  e.Add("runs", TomlInteger(options.runs));
  e.Add("every", TomlInteger(options.every));
  e.Add("per-group", TomlBool(options.perGroup));
  return e;
}

// On success stream is ready for writing. For a file, the lock and the file object live in output,
// which must therefore outlast the writing.
std::optional<std::string> OpenRunOutput(const RunOptions& options, RunOutput& output, std::FILE*& stream) {
  stream = stdout;
  if (options.ToDevice()) stream = std::fopen(options.output.c_str(), "wb");
  if (stream == nullptr) return "--output " + options.output + ": cannot be written (" + std::strerror(errno) + ")";
  if (!options.ToFile()) return std::nullopt;
  const std::string what = "--output " + options.output;
  std::string error;
  // The lock comes before the existence check, so another writer that honours the lock cannot
  // create the file between the check and the replacement.
  output.lock = OutputLock::Acquire(LockPathForFile(options.output), what, error);
  if (!output.lock) return error;
  if (std::filesystem::exists(options.output) && !options.force) {
    return what + ": the file exists; add --force to replace it";
  }
  output.file.emplace(options.output);
  if (!output.file->Create(error)) return "--output " + error;
  stream = output.file->stream();
  return std::nullopt;
}

}  // namespace vantorel::study

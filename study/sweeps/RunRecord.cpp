#include "RunRecord.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "ModelOptions.h"
#include "OutputPaths.h"

namespace vantorel::study {

Experiment RunExperiment(const RunOptions& options, const RunSetup& setup) {
  Experiment e;
  e.command = "run";
  for (const ModelOption& option : ModelOptions()) {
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

std::optional<std::string> OpenRunOutput(const RunOptions& options, RunOutput& output, std::FILE*& stream) {
  stream = stdout;
  if (options.ToDevice()) stream = std::fopen(options.output.c_str(), "wb");
  if (stream == nullptr) return "--output " + options.output + ": cannot be written (" + std::strerror(errno) + ")";
  if (!options.ToFile()) return std::nullopt;
  const std::string what = "--output " + options.output;
  const std::string record = RecordPathFor(options.output);
  if (auto problem =
          CheckOutputPaths({{"--config", options.config}}, {{"--output", options.output}, {"its record", record}})) {
    return problem;
  }
  std::string error;
  output.lock = OutputLock::ForFile(options.output, what, error);
  if (!output.lock) return error;
  if (std::filesystem::exists(options.output) && !options.force) {
    return what + ": the file exists; add --force to replace it";
  }
  if (std::filesystem::exists(record) && !options.force) {
    return what + ": its record " + record + " exists; add --force to replace it";
  }
  output.file.emplace(options.output);
  if (!output.file->Create(error)) return "--output " + error;
  stream = output.file->stream();
  return std::nullopt;
}

}  // namespace vantorel::study

namespace vantorel::study {

std::optional<std::string> CommitRunOutput(const RunOptions& options, RunOutput& output, const std::string& record) {
  std::string error;
  AtomicFile recordFile(RecordPathFor(options.output));
  const bool staged = recordFile.Create(error) &&
                      std::fwrite(record.data(), 1, record.size(), recordFile.stream()) == record.size() &&
                      recordFile.Flush(error);
  if (!staged) {
    output.file.reset();  // the rows are not put in place without their record
    return "the record could not be written: " + (error.empty() ? RecordPathFor(options.output) : error);
  }
  if (!output.file->Commit(error)) return error;
  if (!recordFile.Commit(error)) return "the record could not be written: " + error;
  return std::nullopt;
}

}  // namespace vantorel::study

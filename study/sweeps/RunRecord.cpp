/*
 * Turns a run's options and setup into the experiment for its record, and handles the output
 * before and after the rows. OpenRunOutput claims and opens the file; CommitRunOutput needs the
 * same StagedFiles to put rows and record in place. Both return nothing on success and a message
 * on failure.
 */
#include "RunRecord.h"

#include "ModelOptions.h"
#include "OutputPaths.h"

namespace vantorel::study {

Experiment RunExperiment(const RunOptions& options, const RunSetup& setup) {
  Experiment e;
  e.command = "run";
  for (const ModelOption& option : ModelOptions()) {
    // Skips the flag's two leading dashes to get the key.
    e.Add(option.flag + 2,
          option.Whole() ? TomlInteger(setup.params.*option.intField) : TomlNumber(option.Real(setup.params)));
  }
  for (const Institution i : kInstitutions)
    e.Add(Info(i).name, TomlText(setup.params.startingSwitches[i] ? "on" : "off"));
  std::vector<std::string> switches;
  for (const std::string& text : options.switchChanges) switches.push_back(TomlText(text));
  // Without switch changes the key is left out, not written as [], which would alter the identity.
  if (!switches.empty()) e.Add("switch", TomlArray(switches));
  e.Add("stream-state", TomlText(options.streamState));
  e.Add("rng", TomlText(options.rng));
  e.Add("runs", TomlInteger(options.runs));
  e.Add("every", TomlInteger(options.every));
  e.Add("per-group", TomlBool(options.perGroup));
  return e;
}

std::optional<std::string> OpenRunOutput(const RunOptions& options, StagedFiles& files, std::FILE*& stream) {
  stream = stdout;
  if (!options.ToFile() && !options.ToDevice()) return std::nullopt;
  // MayReplace is asked only once the claim has succeeded.
  if (!files.Claim({{"--config", options.config}}, {{"--output", options.output, true}}, options.force) ||
      !files.MayReplace()) {
    return files.error();
  }
  stream = files.Open("--output", options.output);
  if (stream == nullptr) return files.error();
  return std::nullopt;
}

std::optional<std::string> CommitRunOutput(const RunOptions& options, StagedFiles& files, const std::string& record) {
  // If the record cannot be staged, Commit is not reached.
  if (files.StageRecord(options.output, record) && files.Commit()) return std::nullopt;
  files.Discard();  // the rows are not put in place without their record
  return files.error();
}

}  // namespace vantorel::study

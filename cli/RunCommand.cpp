#include "RunCommand.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>

#include "Arguments.h"
#include "AtomicFile.h"
#include "CliRunHost.h"
#include "ConfigExpansion.h"
#include "ExperimentRecord.h"
#include "Interrupt.h"
#include "Messages.h"
#include "ModelFlags.h"
#include "ModelOptions.h"
#include "OutputLock.h"
#include "Provenance.h"
#include "RunSetup.h"
#include "StreamChoice.h"
#include "TrajectoryCsv.h"

namespace vantorel::cli {
namespace {

study::RunRequest Request(const RunOptions& options) {
  return {options.modelValues, options.switches, options.streamState, options.rng, options.runs, options.every};
}

// Everything that decides the rows, as the record and --config write it.
study::Experiment RunExperiment(const RunOptions& options, const study::RunSetup& setup) {
  study::Experiment e;
  e.command = "run";
  for (const study::ModelOption& option : study::ModelOptions()) {
    e.Add(option.flag + 2, option.Whole() ? study::TomlInteger(setup.params.*option.intField)
                                          : study::TomlNumber(option.Real(setup.params)));
  }
  for (const Institution i : kInstitutions) e.Add(Info(i).name, study::TomlText(options.boxes[Index(i)]));
  std::vector<std::string> switches;
  for (const std::string& text : options.switches) switches.push_back(study::TomlText(text));
  if (!switches.empty()) e.Add("switch", study::TomlArray(switches));
  e.Add("stream-state", study::TomlText(options.streamState));
  e.Add("rng", study::TomlText(options.rng));
  e.Add("runs", study::TomlInteger(options.runs));
  e.Add("every", study::TomlInteger(options.every));
  e.Add("per-group", study::TomlBool(options.perGroup));
  return e;
}

// The output file while it is written: locked against a second writer, and written under
// a temporary name so that the final path keeps what it held until the rows are complete.
struct OutputFile {
  std::optional<study::OutputLock> lock;
  std::optional<study::AtomicFile> file;
};

std::optional<std::string> OpenOutput(const RunOptions& options, OutputFile& output, std::FILE*& stream) {
  stream = stdout;
  if (options.ToDevice()) stream = std::fopen(options.output.c_str(), "wb");
  if (stream == nullptr) return "--output " + options.output + ": cannot be written (" + std::strerror(errno) + ")";
  if (!options.ToFile()) return std::nullopt;
  const std::string what = "--output " + options.output;
  std::string error;
  output.lock = study::OutputLock::Acquire(study::LockPathForFile(options.output), what, error);
  if (!output.lock) return error;
  if (std::filesystem::exists(options.output) && !options.force) {
    return what + ": the file exists; add --force to replace it";
  }
  output.file.emplace(options.output);
  if (!output.file->Create(error)) return "--output " + error;
  stream = output.file->stream();
  return std::nullopt;
}

}  // namespace

CLI::App* AddRunCommand(CLI::App& app, RunOptions& options) {
  CLI::App* run = app.add_subcommand("run", "Run the model and write its trajectory as CSV");
  AddModelOptions(*run, ModelValues::Single, options.modelValues);
  AddInstitutionOptions(*run, ModelValues::Single, options.boxes, options.switches);
  run->add_option("--stream-state", options.streamState, "state of the random stream when the first run starts")
      ->type_name("S")
      ->capture_default_str();
  run->add_option("--rng", options.rng, "random generator: minstd, splitmix64 or philox")
      ->check(CLI::IsMember({"minstd", "splitmix64", "philox"}))
      ->capture_default_str();
  run->add_option("--runs", options.runs, "consecutive runs in one stream")
      ->type_name("N")
      ->transform(WholeNumber("--runs", 1, INT32_MAX))
      ->capture_default_str();
  run->add_flag("--per-group", options.perGroup, "one row per group instead of population rows");
  run->add_option("--every", options.every, "write generations that are multiples of K (and the last)")
      ->type_name("K")
      ->transform(WholeNumber("--every", 1, INT32_MAX))
      ->capture_default_str();
  run->add_option("--output", options.output, "CSV file to write (default: standard output)")->type_name("FILE");
  run->add_flag("--force", options.force, "replace --output if it exists");
  AddConfigOption(*run);
  return run;
}

int ExecuteRun(const RunOptions& options) {
  study::RunSetup setup;
  if (auto error = study::PrepareRun(Request(options), setup)) return Refuse(*error);
  OutputFile output;
  std::FILE* stream = nullptr;
  if (auto error = OpenOutput(options, output, stream)) return Refuse(*error);
  study::Provenance provenance = study::StartProvenance(options.runs);

  InstallInterruptHandler();
  study::RowWriter out(stream);
  out.buffer() += options.perGroup ? kPerGroupHeader : kPopulationHeader;
  Progress progress(static_cast<int64_t>(options.runs) * setup.params.generations, "generations");
  Switches boxes;
  for (const Institution i : kInstitutions) boxes[i] = options.boxes[Index(i)] == "on";
  CliRunHost host({setup.params.generations, options.runs, options.every, options.perGroup}, setup.schedule, boxes, out,
                  progress);
  const int32_t run = study::RunConsecutively(setup, options.runs, boxes, host);
  progress.Finish();
  const bool written = (options.ToFile() ? out.Release() : out.Close()) && !host.writeFailed();
  const std::string where = options.ToFile() ? options.output : std::string("standard output");
  if (!written) {
    output.file.reset();  // the final path keeps what it held
    Tell("the output could not be written completely (" + where + "); stopped after generation " +
         std::to_string(host.lastGeneration()) + " of run " + std::to_string(run));
    return 1;
  }
  if (host.interrupted()) {
    Tell("interrupted after generation " + std::to_string(host.lastGeneration()) + " of run " + std::to_string(run));
  }
  std::fprintf(stderr, "stream-state %s\n", study::StateText(setup.rng).c_str());
  if (options.ToFile()) {
    std::string error;
    if (!output.file->Commit(error)) {
      Tell(error);
      return 1;
    }
    provenance.ended = study::UtcNow();
    provenance.tasksDone = host.interrupted() ? run - 1 : options.runs;
    provenance.status = host.interrupted() ? "interrupted after generation " + std::to_string(host.lastGeneration()) +
                                                 " of run " + std::to_string(run)
                                           : "complete";
    const std::string record = study::RecordText(RunExperiment(options, setup), provenance);
    if (!study::WriteFileAtomically(study::RecordPathFor(options.output), record, error)) {
      Tell("the record could not be written: " + error);
      return 1;
    }
  }
  return host.interrupted() ? 130 : 0;
}

}  // namespace vantorel::cli

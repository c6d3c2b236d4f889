/*
 * Defines the options of the run command and carries out one invocation of it. ExecuteRun prepares
 * the setup, opens the output, and lets RunConsecutively drive a CliRunHost that shares the row
 * writer, the switches and the progress bar. Afterwards it closes the writer, reports how far the
 * runs came and, for a file, commits the rows together with their record. A failed write discards
 * the staged file, whereas an interruption keeps the rows written so far.
 */
#include "RunCommand.h"

#include <algorithm>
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
#include "RunRecord.h"
#include "RunSetup.h"
#include "StreamChoice.h"
#include "TrajectoryCsv.h"

namespace vantorel::cli {

// CLI11 stores parsed values through references into `options`, which must therefore outlive the
// parse. The values it holds now are the defaults that capture_default_str puts in the help.
CLI::App* AddRunCommand(CLI::App& app, study::RunOptions& options) {
  CLI::App* run = app.add_subcommand("run", "Run the model and write its trajectory as CSV");
  AddModelOptions(*run, ModelValues::Single, options.modelValues);
  AddInstitutionOptions(*run, ModelValues::Single, options.startingSwitches, options.switchChanges);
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

int ExecuteRun(const study::RunOptions& options) {
  study::RunSetup setup;
  if (auto error = study::PrepareRun(options, setup)) return Refuse(*error);
  // Before the staged output exists, so that a signal never leaves it behind.
  InstallInterruptHandler();
  study::StagedFiles output;
  std::FILE* stream = nullptr;
  if (auto error = study::OpenRunOutput(options, output, stream)) return Refuse(*error);
  // Taken before the runs, so that its start time precedes the work; the end time and status are
  // filled in afterwards.
  study::Provenance provenance = study::StartProvenance(options.runs);

  study::RowWriter out(stream, study::OutputCompression(options.output));
  out.buffer() += options.perGroup ? kPerGroupHeader : kPopulationHeader;
  // The cast makes the product 64 bits wide: 100000 runs of 50000 generations are 5000000000
  // units, more than 32 bits hold.
  Progress progress(static_cast<int64_t>(options.runs) * setup.params.generations, "generations");
  Switches switches;  // set to the starting switches when the first run starts
  CliRunHost host({setup.params.generations, options.runs, options.every, options.perGroup}, setup.schedule, switches,
                  out, progress);
  // The run last worked on: RunConsecutively counts one past the last when all ran.
  const int32_t run = std::min(study::RunConsecutively(setup, options.runs, switches, host), options.runs);
  progress.Finish();
  // The call that ends the writer comes first and always runs. A write failure the host noted
  // earlier still counts, even if this last call succeeds.
  const bool written = (options.ToFile() ? out.Release() : out.Close()) && !host.writeFailed();
  const std::string where = options.ToFile() || options.ToDevice() ? options.output : std::string("standard output");
  // Tested before the interruption, so a run that was both interrupted and badly written ends with
  // status 1 and leaves no record.
  if (!written) {
    output.Discard();  // the final path keeps what it held
    Tell("the output could not be written completely (" + where + "); stopped after generation " +
         std::to_string(host.lastGeneration()) + " of run " + std::to_string(run));
    return 1;
  }
  if (host.interrupted()) {
    Tell("interrupted after generation " + std::to_string(host.lastGeneration()) + " of run " + std::to_string(run));
  }
  // Goes to standard error because standard output may be carrying the CSV rows.
  std::fprintf(stderr, "stream-state %s\n", study::StateText(setup.rng).c_str());
  if (options.ToFile()) {
    provenance.ended = study::UtcNow();
    // The run that was cut short does not count: an interruption in run 3 of 5 gives 2 tasks done.
    provenance.tasksDone = host.interrupted() ? run - 1 : options.runs;
    provenance.status = host.interrupted() ? "interrupted after generation " + std::to_string(host.lastGeneration()) +
                                                 " of run " + std::to_string(run)
                                           : "complete";
    const std::string record = study::RecordText(study::RunExperiment(options, setup), provenance);
    // An interrupted run is committed too, with the status in its record telling it apart. If the
    // commit fails, the exit status is 1 even after an interruption.
    if (auto error = study::CommitRunOutput(options, output, record)) {
      Tell(*error);
      return 1;
    }
  }
  return host.interrupted() ? 130 : 0;
}

}  // namespace vantorel::cli

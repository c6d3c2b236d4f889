#include "RunCommand.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "CliRunHost.h"
#include "Interrupt.h"
#include "Messages.h"
#include "ModelFlags.h"
#include "RunSetup.h"
#include "TrajectoryCsv.h"

namespace vantorel::cli {
namespace {

study::RunRequest Request(const RunOptions& options) {
  return {options.modelValues, options.switches, options.streamState, options.rng, options.runs, options.every};
}

std::optional<std::string> OpenOutput(const std::string& path, std::FILE*& file) {
  file = stdout;
  if (path.empty() || path == "-") return std::nullopt;
  file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return "--output " + path + ": cannot be written (" + std::strerror(errno) + ")";
  return std::nullopt;
}

}  // namespace

CLI::App* AddRunCommand(CLI::App& app, RunOptions& options) {
  CLI::App* run = app.add_subcommand("run", "Run the model and write its trajectory as CSV");
  AddModelOptions(*run, ModelValues::Single, options.modelValues);
  run->add_option("--segmentation", options.segmentation, "segmentation box at the start: on or off")
      ->check(CLI::IsMember({"on", "off"}))
      ->capture_default_str();
  run->add_option("--tax", options.tax, "tax box at the start: on or off")
      ->check(CLI::IsMember({"on", "off"}))
      ->capture_default_str();
  run->add_option("--switch", options.switches,
                  "set the boxes before generation GEN of every run (repeatable)")
      ->type_name("GEN:seg=on|off[,tax=on|off]")
      ->allow_extra_args(false);
  run->add_option("--stream-state", options.streamState,
                  "state of the random stream when the first run starts")
      ->type_name("S")
      ->capture_default_str();
  run->add_option("--rng", options.rng, "random generator: minstd or splitmix64")
      ->check(CLI::IsMember({"minstd", "splitmix64"}))
      ->capture_default_str();
  run->add_option("--runs", options.runs, "consecutive runs in one stream")->type_name("N")->capture_default_str();
  run->add_flag("--per-group", options.perGroup, "one row per group instead of population rows");
  run->add_option("--every", options.every, "write generations that are multiples of K (and the last)")
      ->type_name("K")
      ->capture_default_str();
  run->add_option("--output", options.output, "CSV file to write (default: standard output)")->type_name("FILE");
  return run;
}

int ExecuteRun(const RunOptions& options) {
  study::RunSetup setup;
  if (auto error = study::PrepareRun(Request(options), setup)) return Refuse(*error);
  std::FILE* file = nullptr;
  if (auto error = OpenOutput(options.output, file)) return Refuse(*error);

  InstallInterruptHandler();
  RowWriter out(file);
  out.buffer() += options.perGroup ? kPerGroupHeader : kPopulationHeader;
  Progress progress(static_cast<int64_t>(options.runs) * setup.params.rounds, "generations");
  Switches boxes{options.segmentation == "on", options.tax == "on"};
  CliRunHost host({setup.params.rounds, options.runs, options.every, options.perGroup}, setup.schedule, boxes, out,
                  progress);
  const int32_t run = study::RunConsecutively(setup, options.runs, boxes, host);
  progress.Finish();
  const bool written = out.Close();

  if (host.interrupted()) {
    Tell("interrupted after generation " + std::to_string(host.lastGeneration()) + " of run " + std::to_string(run));
  }
  std::fprintf(stderr, "stream-state %llu\n", static_cast<unsigned long long>(setup.rng.State()));
  if (!written) {
    Tell("the output could not be written completely (" +
         (options.output.empty() ? std::string("standard output") : options.output) + ")");
    return 1;
  }
  return host.interrupted() ? 130 : 0;
}

}  // namespace vantorel::cli

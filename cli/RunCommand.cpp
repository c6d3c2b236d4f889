#include "RunCommand.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "Interrupt.h"
#include "ModelOptions.h"
#include "Progress.h"
#include "RowWriter.h"
#include "RunLoop.h"
#include "StreamOptions.h"
#include "SwitchSchedule.h"
#include "TrajectoryCsv.h"

namespace vantorel::cli {
namespace {

// Runs the loop for the command line: the switch schedule in place of the check boxes,
// Ctrl-C in place of Stop Running, CSV rows in place of the chart.
class CliRunHost : public RunHost {
 public:
  CliRunHost(const RunOptions& options, SwitchSchedule& schedule, Switches& boxes, RowWriter& out,
             Progress& progress)
      : options_(options), schedule_(schedule), boxes_(boxes), out_(out), progress_(progress) {}

  void StartRun(int32_t run) {
    run_ = run;
    schedule_.Rewind();
  }
  bool interrupted() const { return stopping_; }
  int32_t lastGeneration() const { return lastGeneration_; }

  void ShowProgress(int32_t generation) override {
    progress_.Update(static_cast<int64_t>(run_ - 1) * options_.params.rounds + generation,
                     "(run " + std::to_string(run_) + "/" + std::to_string(options_.runs) + ")");
  }
  bool StopRequested() override { return stopping_; }
  Switches CurrentSwitches(int32_t generation) override {
    schedule_.Apply(generation, boxes_);
    return boxes_;
  }
  void GenerationDone(const World& world, int32_t generation) override {
    lastGeneration_ = generation;
    // An interrupt is taken at a generation's end, so that its row is still written.
    stopping_ = InterruptRequested();
    const bool last = generation == options_.params.rounds - 1;
    if (!stopping_ && !last && generation % options_.every != 0) return;
    if (options_.perGroup) {
      AppendPerGroupRows(out_.buffer(), run_, generation, world);
    } else {
      AppendPopulationRow(out_.buffer(), run_, generation, MeasurePopulation(world));
    }
    out_.RowsAdded();
  }

 private:
  const RunOptions& options_;
  SwitchSchedule& schedule_;
  Switches& boxes_;
  RowWriter& out_;
  Progress& progress_;
  int32_t run_ = 1;
  int32_t lastGeneration_ = -1;
  bool stopping_ = false;
};

bool OnOff(const std::string& text) { return text == "on"; }

int BadInput(const std::string& message) {
  std::fprintf(stderr, "vantorel-cli: %s\n", message.c_str());
  return 2;
}

}  // namespace

CLI::App* AddRunCommand(CLI::App& app, RunOptions& options) {
  CLI::App* run = app.add_subcommand("run", "Run the model and write its trajectory as CSV");
  const RunParameters defaults;
  options.modelValues.clear();
  for (const ModelOption& option : ModelOptions()) options.modelValues.push_back(FormatField(option, defaults));
  for (size_t i = 0; i < ModelOptions().size(); ++i) {
    const ModelOption& option = ModelOptions()[i];
    run->add_option(option.flag, options.modelValues[i], option.help)
        ->type_name(option.intField != nullptr ? "N" : "X")
        ->capture_default_str();
  }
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

int ExecuteRun(RunOptions& options) {
  std::string error;
  for (size_t i = 0; i < ModelOptions().size(); ++i) {
    if (!ParseModelValue(ModelOptions()[i], options.modelValues[i], options.params, error)) return BadInput(error);
  }
  if (const auto problem = ValidateRunParameters(options.params)) {
    return BadInput(DescribeProblem(*problem));
  }
  if (options.runs < 1) return BadInput("--runs " + std::to_string(options.runs) + ": must be 1 or more");
  if (options.every < 1) return BadInput("--every " + std::to_string(options.every) + ": must be 1 or more");
  SwitchSchedule schedule;
  for (const std::string& text : options.switches) {
    SwitchChange change;
    if (const auto error = ParseSwitchChange(text, change)) return BadInput(*error);
    schedule.Add(change);
  }
  std::optional<RandomStream> stream = MakeStream(options.rng, options.streamState, "--stream-state", error);
  if (!stream) return BadInput(error);
  RandomStream& rng = *stream;

  std::FILE* file = stdout;
  if (!options.output.empty() && options.output != "-") {
    file = std::fopen(options.output.c_str(), "wb");
    if (file == nullptr) {
      return BadInput("--output " + options.output + ": cannot be written (" + std::strerror(errno) + ")");
    }
  }
  InstallInterruptHandler();
  RowWriter out(file);
  out.buffer() += options.perGroup ? kPerGroupHeader : kPopulationHeader;
  Progress progress(static_cast<int64_t>(options.runs) * options.params.rounds, "generations");
  Switches boxes{OnOff(options.segmentation), OnOff(options.tax)};
  CliRunHost host(options, schedule, boxes, out, progress);

  int32_t run = 1;
  for (; run <= options.runs; ++run) {
    host.StartRun(run);
    RunParameters params = options.params;
    // Each run starts with the boxes as the previous one left them.
    for (const Institution i : kInstitutions) StartsOn(params, i) = boxes[i];
    RunSimulation(params, rng, host);
    if (host.interrupted()) break;
  }
  progress.Finish();
  const bool written = out.Close();
  if (host.interrupted()) {
    std::fprintf(stderr, "vantorel-cli: interrupted after generation %d of run %d\n",
                 host.lastGeneration(), run);
  }
  std::fprintf(stderr, "stream-state %llu\n", static_cast<unsigned long long>(rng.State()));
  if (!written) {
    std::fprintf(stderr, "vantorel-cli: the output could not be written completely (%s)\n",
                 options.output.empty() ? "standard output" : options.output.c_str());
    return 1;
  }
  return host.interrupted() ? 130 : 0;
}

}  // namespace vantorel::cli

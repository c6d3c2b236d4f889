#include "SweepCommand.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>

#include "Interrupt.h"
#include "ModelOptions.h"
#include "Progress.h"
#include "RowWriter.h"
#include "StreamOptions.h"
#include "SweepGrid.h"
#include "SweepStreams.h"
#include "SweepTask.h"

namespace vantorel::cli {
namespace {

int BadInput(const std::string& message) {
  std::fprintf(stderr, "vantorel-cli: %s\n", message.c_str());
  return 2;
}

template <typename T>
bool ParseWhole(std::string_view text, T& value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

// The K-th of N slices of the task list: tasks K, K + N, K + 2N, ... (round robin, so
// that slow parts of a grid are spread over all shards).
struct Shard {
  int64_t index = 1;
  int64_t count = 1;

  int64_t Size(int64_t tasks) const { return tasks >= index ? (tasks - index) / count + 1 : 0; }
  int64_t Task(int64_t slot) const { return index + slot * count; }
  bool Holds(int64_t task) const { return (task - index) % count == 0; }
  int64_t Slot(int64_t task) const { return (task - index) / count; }
};

std::optional<std::string> ParseShard(const std::string& text, Shard& shard) {
  const size_t slash = text.find('/');
  if (slash == std::string::npos || !ParseWhole(std::string_view(text).substr(0, slash), shard.index) ||
      !ParseWhole(std::string_view(text).substr(slash + 1), shard.count) || shard.count < 1 ||
      shard.index < 1 || shard.index > shard.count) {
    return "--shard " + text + ": expected K/N with 1 <= K <= N";
  }
  return std::nullopt;
}

// What an existing output file holds, for --resume.
struct Existing {
  bool hasHeader = false;       // false: the file is missing, empty or cut inside the header
  uintmax_t completeBytes = 0;  // the header and the complete rows; a cut last row follows
  std::vector<bool> done;       // by slot in the shard; empty when not resuming
  int64_t doneCount = 0;
};

struct SweepSetup {
  SweepGrid grid;
  Shard shard;
  TaskSettings settings;
  std::vector<SwitchChange> switches;
};

std::optional<std::string> ReadExisting(const std::string& path, const SweepSetup& setup, Existing& existing) {
  const std::string header = SummaryHeader();
  const int64_t tasks = setup.grid.TaskCount();
  existing.done.assign(static_cast<size_t>(setup.shard.Size(tasks)), false);
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return "--resume " + path + ": cannot be read (" + std::strerror(errno) + ")";
  const auto columns = std::count(header.begin(), header.end(), ',');
  std::string line;
  int64_t lineNumber = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    const std::string where = "--resume " + path + ": line " + std::to_string(lineNumber);
    if (in.eof()) {
      // A row (or header) cut short by a killed process: dropped, its task runs again.
      if (!existing.hasHeader && !header.starts_with(line)) return where + ": not the header of a sweep's output";
      break;
    }
    if (!existing.hasHeader) {
      if (line + "\n" != header) return where + ": not the header of a sweep's output (" + line + ")";
      existing.hasHeader = true;
      existing.completeBytes = line.size() + 1;
      continue;
    }
    int64_t number = 0;
    if (!ParseWhole(std::string_view(line).substr(0, line.find(',')), number) || number < 1 || number > tasks) {
      return where + ": not a task of this sweep of " + std::to_string(tasks) + " tasks";
    }
    if (!setup.shard.Holds(number)) {
      return where + ": task " + std::to_string(number) + " belongs to another shard than " +
             std::to_string(setup.shard.index) + "/" + std::to_string(setup.shard.count);
    }
    const auto slot = static_cast<size_t>(setup.shard.Slot(number));
    if (existing.done[slot]) return where + ": task " + std::to_string(number) + " appears twice";
    const SweepTask task = setup.grid.Task(number);
    const uint64_t start =
        TaskStream(setup.settings.kind, setup.settings.seed, setup.settings.spacing, number).State();
    if (!line.starts_with(TaskRowPrefix(task, setup.settings.switchesColumn, setup.settings.kind, start)) ||
        std::count(line.begin(), line.end(), ',') != columns) {
      return where + ": task " + std::to_string(number) +
             " does not match this sweep (its parameters, switches, seed, generator or spacing differ)";
    }
    existing.done[slot] = true;
    ++existing.doneCount;
    existing.completeBytes += line.size() + 1;
  }
  if (in.bad()) return "--resume " + path + ": cannot be read";
  return std::nullopt;
}

// The state shared by the worker threads.
struct SweepRun {
  SweepRun(const SweepSetup& s, const Existing& e, RowWriter& o) : setup(s), existing(e), out(o) {}
  const SweepSetup& setup;
  const Existing& existing;
  RowWriter& out;
  std::atomic<int64_t> nextSlot{0};
  std::atomic<bool> stop{false};

  std::mutex mutex;  // guards everything below and the output
  std::condition_variable changed;
  int workersLeft = 0;
  int64_t written = 0;
  bool outputFailed = false;
  int64_t failedTrajectory = 0;
  int64_t overruns = 0;  // tasks that took more draws than the spacing
  uint64_t mostDraws = 0;
};

void Work(SweepRun& run) {
  const int64_t slots = run.setup.shard.Size(run.setup.grid.TaskCount());
  for (;;) {
    if (run.stop.load() || InterruptRequested()) break;
    const int64_t slot = run.nextSlot.fetch_add(1);
    if (slot >= slots) break;
    if (!run.existing.done.empty() && run.existing.done[static_cast<size_t>(slot)]) continue;
    const SweepTask task = run.setup.grid.Task(run.setup.shard.Task(slot));
    const TaskOutcome outcome = RunTask(task, run.setup.settings);
    if (outcome.interrupted) break;
    std::lock_guard lock(run.mutex);
    if (outcome.writeFailed) {
      if (run.failedTrajectory == 0) run.failedTrajectory = task.number;
      run.stop = true;
      break;
    }
    run.out.buffer() += outcome.row;
    if (!run.out.Flush()) {
      run.outputFailed = true;
      run.stop = true;
      break;
    }
    ++run.written;
    if (outcome.draws > run.setup.settings.spacing) ++run.overruns;
    run.mostDraws = std::max(run.mostDraws, outcome.draws);
    run.changed.notify_all();
  }
  std::lock_guard lock(run.mutex);
  --run.workersLeft;
  run.changed.notify_all();
}

// Checks every option and the whole grid; nothing is written before this passes.
std::optional<std::string> Prepare(const SweepOptions& options, SweepSetup& setup) {
  if (auto error = SweepGrid::Build(options.modelValues, options.segmentation, options.tax, options.replicates,
                                    setup.grid)) {
    return error;
  }
  if (auto error = setup.grid.FirstInvalidPoint()) return error;
  for (const std::string& text : options.switches) {
    SwitchChange change;
    if (auto error = ParseSwitchChange(text, change)) return error;
    setup.switches.push_back(change);
  }
  std::string error;
  const std::optional<RandomStream> seed = MakeStream(options.rng, options.seed, "--seed", error);
  if (!seed) return error;
  TaskSettings& settings = setup.settings;
  settings.kind = seed->kind();
  settings.seed = seed->State();
  settings.spacing = DefaultSpacing(settings.kind);
  if (!options.spacing.empty() && (!ParseWhole(options.spacing, settings.spacing) || settings.spacing < 1 ||
                                   settings.spacing > MaxSpacing(settings.kind))) {
    return "--stream-spacing " + options.spacing + ": must be a whole number from 1 to " +
           std::to_string(MaxSpacing(settings.kind)) + " for " + options.rng;
  }
  settings.switches = &setup.switches;
  settings.switchesColumn = SwitchesColumn(setup.switches);
  settings.trajectoryDir = options.trajectories;
  settings.every = options.every;
  if (options.every < 1) return "--every " + std::to_string(options.every) + ": must be 1 or more";
  if (options.jobs < 1) return "--jobs " + std::to_string(options.jobs) + ": must be 1 or more";
  if (auto error = ParseShard(options.shard, setup.shard)) return error;
  const bool toFile = !options.output.empty() && options.output != "-";
  if (options.resume && !toFile) return "--resume needs the --output FILE of the sweep to continue";
  return std::nullopt;
}

}  // namespace

CLI::App* AddSweepCommand(CLI::App& app, SweepOptions& options) {
  CLI::App* sweep = app.add_subcommand(
      "sweep", "Run independent tasks over a parameter grid and write one summary row per task as CSV");
  sweep->footer(
      "Each model option takes a value, a comma list (--migration 0,0.1,0.2) or a range\n"
      "START:END:STEP (--migration 0:0.3:0.05, END included when it lands on a step); list\n"
      "items may be ranges. Tasks are the product of the options in the order above, the\n"
      "last varying fastest, then the replicates.");
  const RunParameters defaults;
  options.modelValues.clear();
  for (const ModelOption& option : ModelOptions()) options.modelValues.push_back(FormatField(option, defaults));
  for (size_t i = 0; i < ModelOptions().size(); ++i) {
    const ModelOption& option = ModelOptions()[i];
    sweep->add_option(option.flag, options.modelValues[i], option.help)
        ->type_name(option.intField != nullptr ? "N,..|A:B:S" : "X,..|A:B:S")
        ->capture_default_str();
  }
  sweep->add_option("--segmentation", options.segmentation, "segmentation box at the start: on, off or on,off")
      ->capture_default_str();
  sweep->add_option("--tax", options.tax, "tax box at the start: on, off or on,off")->capture_default_str();
  sweep->add_option("--switch", options.switches, "set the boxes before generation GEN of every task (repeatable)")
      ->type_name("GEN:seg=on|off[,tax=on|off]")
      ->allow_extra_args(false);
  sweep->add_option("--replicates", options.replicates, "runs per grid point")->type_name("N")->capture_default_str();
  sweep->add_option("--seed", options.seed, "stream state from which the tasks' streams are cut")
      ->type_name("S")
      ->capture_default_str();
  sweep->add_option("--rng", options.rng, "random generator: minstd or splitmix64")
      ->check(CLI::IsMember({"minstd", "splitmix64"}))
      ->capture_default_str();
  sweep->add_option("--stream-spacing", options.spacing,
                    "draws between the starting states of consecutive tasks (default: 134217728 for minstd, "
                    "1099511627776 for splitmix64)")
      ->type_name("K");
  options.jobs = static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency()));
  sweep->add_option("--jobs", options.jobs, "tasks run at the same time (default: all cores)")
      ->type_name("N")
      ->capture_default_str();
  sweep->add_option("--shard", options.shard, "run only the K-th of N slices of the tasks")
      ->type_name("K/N")
      ->capture_default_str();
  sweep->add_option("--output", options.output, "CSV file to write (default: standard output)")->type_name("FILE");
  sweep->add_flag("--resume", options.resume, "keep the rows already in --output and run only the missing tasks");
  sweep->add_option("--trajectories", options.trajectories, "also write each task's population rows to DIR/task-N.csv")
      ->type_name("DIR");
  sweep->add_option("--every", options.every, "trajectory rows: generations that are multiples of K, and the last")
      ->type_name("K")
      ->capture_default_str();
  sweep->add_flag("--dry-run", options.dryRun, "check everything and print the number of tasks to run, then stop");
  return sweep;
}

int ExecuteSweep(SweepOptions& options) {
  SweepSetup setup;
  if (auto error = Prepare(options, setup)) return BadInput(*error);
  const int64_t tasks = setup.grid.TaskCount();
  const bool toFile = !options.output.empty() && options.output != "-";

  Existing existing;
  if (options.resume) {
    if (auto error = ReadExisting(options.output, setup, existing)) return BadInput(*error);
  }
  const int64_t shardTasks = setup.shard.Size(tasks);
  const int64_t toRun = shardTasks - existing.doneCount;

  const TaskSettings& settings = setup.settings;
  if (StreamsWrap(settings.kind, tasks, settings.spacing)) {
    std::fprintf(stderr,
                 "vantorel-cli: warning: %lld tasks spaced %llu draws apart need more than the period of %s, so "
                 "their streams overlap; use --rng splitmix64 (or a smaller --stream-spacing if runs are short)\n",
                 static_cast<long long>(tasks), static_cast<unsigned long long>(settings.spacing),
                 RngName(settings.kind));
  }
  if (options.dryRun) {
    std::printf("%lld\n", static_cast<long long>(toRun));
    return 0;
  }

  if (!settings.trajectoryDir.empty()) {
    std::error_code error;
    std::filesystem::create_directories(settings.trajectoryDir, error);
    if (error || !std::filesystem::is_directory(settings.trajectoryDir)) {
      return BadInput("--trajectories " + settings.trajectoryDir + ": cannot be created (" +
                      (error ? error.message() : std::string("not a directory")) + ")");
    }
  }
  std::FILE* file = stdout;
  if (toFile) {
    std::error_code error;
    if (existing.hasHeader && std::filesystem::file_size(options.output, error) != existing.completeBytes) {
      std::filesystem::resize_file(options.output, existing.completeBytes, error);
      if (error) return BadInput("--output " + options.output + ": cannot be truncated (" + error.message() + ")");
    }
    file = std::fopen(options.output.c_str(), existing.hasHeader ? "ab" : "wb");
    if (file == nullptr) {
      return BadInput("--output " + options.output + ": cannot be written (" + std::strerror(errno) + ")");
    }
  }
  if (options.resume) {
    std::fprintf(stderr, "vantorel-cli: resuming: %lld of %lld tasks are already in %s\n",
                 static_cast<long long>(existing.doneCount), static_cast<long long>(shardTasks),
                 options.output.c_str());
  }

  InstallInterruptHandler();
  RowWriter out(file);
  if (!existing.hasHeader) out.buffer() += SummaryHeader();
  bool written = out.Flush();
  SweepRun run(setup, existing, out);
  setup.settings.stop = &run.stop;
  if (written && toRun > 0) {
    const int jobs = static_cast<int>(std::min<int64_t>(options.jobs, toRun));
    run.workersLeft = jobs;
    std::vector<std::thread> workers;
    for (int i = 0; i < jobs; ++i) workers.emplace_back(Work, std::ref(run));
    Progress progress(toRun, "tasks");
    {
      std::unique_lock lock(run.mutex);
      while (run.workersLeft > 0) {
        run.changed.wait_for(lock, std::chrono::milliseconds(200));
        progress.Show(run.written);
      }
    }
    for (std::thread& worker : workers) worker.join();
    progress.Finish();
  }
  written = out.Close() && written && !run.outputFailed;

  if (run.overruns > 0) {
    std::fprintf(stderr,
                 "vantorel-cli: warning: %lld tasks took more draws than the stream spacing (up to %llu > %llu), "
                 "so their streams ran into those of the following tasks; use a larger --stream-spacing or "
                 "--rng splitmix64\n",
                 static_cast<long long>(run.overruns), static_cast<unsigned long long>(run.mostDraws),
                 static_cast<unsigned long long>(settings.spacing));
  }
  if (!written) {
    std::fprintf(stderr, "vantorel-cli: the output could not be written completely (%s)\n",
                 toFile ? options.output.c_str() : "standard output");
    return 1;
  }
  if (run.failedTrajectory != 0) {
    std::fprintf(stderr, "vantorel-cli: the trajectory of task %lld could not be written to %s\n",
                 static_cast<long long>(run.failedTrajectory), settings.trajectoryDir.c_str());
    return 1;
  }
  if (run.written < toRun) {
    std::fprintf(stderr, "vantorel-cli: interrupted: %lld of %lld tasks written%s\n",
                 static_cast<long long>(existing.doneCount + run.written), static_cast<long long>(shardTasks),
                 toFile ? "; the same command with --resume runs the rest" : "");
    return 130;
  }
  return 0;
}

}  // namespace vantorel::cli

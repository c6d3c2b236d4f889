#include "SweepCommand.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "Interrupt.h"
#include "Messages.h"
#include "StreamChoice.h"
#include "SummaryRow.h"
#include "SweepResume.h"
#include "SweepSetup.h"
#include "SweepWorkers.h"
#include "TaskStreams.h"

namespace vantorel::cli {
namespace {

// The generator with the most room for streams, advised when a sweep's streams overlap.
constexpr const char* kRoomiestRng = "splitmix64";

// The end of an overlap warning: the roomiest generator, unless the sweep has it already,
// then what the sweep itself can change.
std::string OverlapAdvice(RandomStream::Kind kind, const std::string& ownRemedy) {
  if (std::string(study::RngName(kind)) == kRoomiestRng) return "use " + ownRemedy;
  return std::string("use --rng ") + kRoomiestRng + " or " + ownRemedy;
}

void WarnIfStreamsWrap(const study::SweepGrid& grid, const TaskSettings& settings) {
  const int64_t tasks = grid.TaskCount();
  if (!study::StreamsWrap(settings.kind, tasks, settings.spacing)) return;
  std::fprintf(stderr,
               "vantorel-cli: warning: %lld tasks spaced %llu draws apart need more than the period of %s, so "
               "their streams overlap; %s\n",
               static_cast<long long>(tasks), static_cast<unsigned long long>(settings.spacing),
               study::RngName(settings.kind),
               OverlapAdvice(settings.kind, "fewer tasks (or a smaller --stream-spacing if runs are short)").c_str());
}

std::optional<std::string> MakeTrajectoryDir(const std::string& dir) {
  if (dir.empty()) return std::nullopt;
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error || !std::filesystem::is_directory(dir)) {
    return "--trajectories " + dir + ": cannot be created (" +
           (error ? error.message() : std::string("not a directory")) + ")";
  }
  return std::nullopt;
}

// Standard output, or the file: appended to after its complete rows when resuming,
// replaced otherwise.
std::optional<std::string> OpenOutput(const SweepOptions& options, const ExistingRows& existing, std::FILE*& file) {
  file = stdout;
  if (!options.ToFile()) return std::nullopt;
  if (auto error = DropCutRow(options.output, existing)) return error;
  file = std::fopen(options.output.c_str(), existing.hasHeader ? "ab" : "wb");
  if (file == nullptr) return "--output " + options.output + ": cannot be written (" + std::strerror(errno) + ")";
  return std::nullopt;
}

// Writes the header unless resuming, then the rows of the tasks still to run.
WorkOutcome WriteRows(const SweepOptions& options, const SweepSetup& setup, const ExistingRows& existing,
                      std::FILE* file, int64_t toRun) {
  RowWriter out(file);
  if (!existing.hasHeader) out.buffer() += SummaryHeader();
  const bool headerWritten = out.Flush();
  WorkOutcome outcome;
  if (headerWritten && toRun > 0) outcome = RunWorkers(setup, existing, out, options.jobs, toRun);
  if (!out.Close() || !headerWritten) outcome.outputFailed = true;
  return outcome;
}

// Warns of overlapping streams and says why the sweep ended early; returns the exit status.
int Report(const SweepOptions& options, const SweepSetup& setup, const ExistingRows& existing,
           const WorkOutcome& outcome, int64_t toRun) {
  if (outcome.overruns > 0) {
    std::fprintf(stderr,
                 "vantorel-cli: warning: %lld tasks took more draws than the stream spacing (up to %llu > %llu), "
                 "so their streams ran into those of the following tasks; %s\n",
                 static_cast<long long>(outcome.overruns), static_cast<unsigned long long>(outcome.mostDraws),
                 static_cast<unsigned long long>(setup.settings.spacing),
                 OverlapAdvice(setup.settings.kind,
                               "a larger --stream-spacing (or fewer tasks if they then no longer fit)")
                     .c_str());
  }
  if (outcome.outputFailed) {
    Tell("the output could not be written completely (" +
         (options.ToFile() ? options.output : std::string("standard output")) + ")");
    return 1;
  }
  if (outcome.failedTrajectory != 0) {
    Tell("the trajectory of task " + std::to_string(outcome.failedTrajectory) + " could not be written to " +
         setup.settings.trajectoryDir);
    return 1;
  }
  if (outcome.written < toRun) {
    const int64_t shardTasks = setup.shard.Size(setup.grid.TaskCount());
    Tell("interrupted: " + std::to_string(existing.doneCount + outcome.written) + " of " +
         std::to_string(shardTasks) + " tasks written" +
         (options.ToFile() ? "; the same command with --resume runs the rest" : ""));
    return 130;
  }
  return 0;
}

}  // namespace

int ExecuteSweep(const SweepOptions& options) {
  SweepSetup setup;
  if (auto error = PrepareSweep(options, setup)) return Refuse(*error);
  ExistingRows existing;
  if (options.resume) {
    if (auto error = ReadExistingRows(options.output, setup, existing)) return Refuse(*error);
  }
  const int64_t shardTasks = setup.shard.Size(setup.grid.TaskCount());
  const int64_t toRun = shardTasks - existing.doneCount;
  WarnIfStreamsWrap(setup.grid, setup.settings);
  if (options.dryRun) {
    std::printf("%lld\n", static_cast<long long>(toRun));
    return 0;
  }

  if (auto error = MakeTrajectoryDir(setup.settings.trajectoryDir)) return Refuse(*error);
  std::FILE* file = nullptr;
  if (auto error = OpenOutput(options, existing, file)) return Refuse(*error);
  if (options.resume) {
    Tell("resuming: " + std::to_string(existing.doneCount) + " of " + std::to_string(shardTasks) +
         " tasks are already in " + options.output);
  }
  InstallInterruptHandler();
  const WorkOutcome outcome = WriteRows(options, setup, existing, file, toRun);
  return Report(options, setup, existing, outcome, toRun);
}

}  // namespace vantorel::cli

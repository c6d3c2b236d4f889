/*
 * Defines the sweep options, runs the tasks of a parameter grid and explains how the sweep ended.
 * One SweepStudy carries the state through ExecuteSweep: Prepare checks the options, Start opens
 * the record and the output, RunHere does the work and Finish completes the record. The calls must
 * keep this order, and a dry run stops after the first. During the work a WorkWatch connects the
 * study to the interrupt flag and the progress bar. Report then turns the stored outcome into
 * messages and an exit status.
 */
#include "SweepCommand.h"

#include <cstdio>
#include <string>

#include <CLI/CLI.hpp>

#include "Arguments.h"
#include "ConfigExpansion.h"
#include "Interrupt.h"
#include "Messages.h"
#include "ModelFlags.h"
#include "Progress.h"
#include "StreamChoice.h"
#include "StagedFiles.h"
#include "SweepSetup.h"
#include "SweepStudy.h"
#include "TaskStreams.h"
#include "UsableCores.h"

namespace vantorel::cli {
namespace {

using study::SweepOptions;
using study::WorkOutcome;

// The generator whose streams never overlap, advised when a sweep's streams do.
constexpr const char* kRoomiestRng = "philox";

// The end of an overlap warning: the roomiest generator, unless the sweep has it already,
// then what the sweep itself can change.
std::string OverlapAdvice(RandomStream::Kind kind, const std::string& ownRemedy) {
  // Compared as a std::string, since comparing two character pointers would compare addresses. For
  // philox the advice is only "use fewer tasks ..."; for minstd it begins "use --rng philox or
  // ...".
  if (std::string(study::RngName(kind)) == kRoomiestRng) return "use " + ownRemedy;
  return std::string("use --rng ") + kRoomiestRng + " or " + ownRemedy;
}

void WarnIfStreamsWrap(const study::SweepGrid& grid, const study::TaskSettings& settings) {
  const int64_t tasks = grid.TaskCount();
  // Uses the grid's task count, not the shard's. For example, minstd has a period of 2^31 - 2: at
  // a spacing of 134217728 draws, 15 tasks need 2013265920 and fit, while 17 need 2281701376 and
  // do not.
  if (!study::StreamsWrap(settings.kind, tasks, settings.spacing)) return;
  std::fprintf(stderr,
               "vantorel-cli: warning: %lld tasks spaced %llu draws apart need more than the period of %s, so "
               "their streams overlap; %s\n",
               static_cast<long long>(tasks), static_cast<unsigned long long>(settings.spacing),
               study::RngName(settings.kind),
               OverlapAdvice(settings.kind, "fewer tasks (or a smaller --stream-spacing if runs are short)").c_str());
}

// Warns of overlapping streams and says why the sweep ended early; returns the exit status.
int Report(const study::SweepStudy& sweep) {
  // The overrun warning does not affect the status. Of the checks after it the first that applies
  // decides, and the interruption comes last because a failure can also leave tasks unwritten and
  // would otherwise be reported as an interruption.
  const SweepOptions& options = sweep.options();
  const WorkOutcome& outcome = sweep.outcome();
  if (outcome.overruns > 0) {
    std::fprintf(stderr,
                 "vantorel-cli: warning: %lld tasks took more draws than the stream spacing (up to %llu > %llu), "
                 "so their streams ran into those of the following tasks; %s\n",
                 static_cast<long long>(outcome.overruns), static_cast<unsigned long long>(outcome.mostDraws),
                 static_cast<unsigned long long>(sweep.setup().settings.spacing),
                 OverlapAdvice(sweep.setup().settings.kind,
                               "a larger --stream-spacing (or fewer tasks if they then no longer fit)")
                     .c_str());
  }
  if (!outcome.orderProblem.empty()) {
    Tell(outcome.orderProblem);
    return 1;
  }
  if (outcome.outputFailed) {
    Tell("the output could not be written completely (" +
         (options.ToFile() || options.ToDevice() ? options.output : std::string("standard output")) + ")");
    return 1;
  }
  // Zero means that no trajectory failed; any other value is the number of the task whose file
  // could not be written.
  if (outcome.failedTrajectory != 0) {
    Tell("the trajectory of task " + std::to_string(outcome.failedTrajectory) + " could not be written to " +
         sweep.setup().settings.trajectoryDir);
    return 1;
  }
  // Compares the rows written now with the tasks this invocation had to run: 25 written of 60
  // counts as interrupted. The hint about --resume is given only for a file, because rows sent
  // elsewhere cannot be picked up again.
  if (outcome.written < sweep.ToRun()) {
    Tell("interrupted: " + std::to_string(sweep.Done()) + " of " + std::to_string(sweep.ShardTasks()) +
         " tasks written" + (options.ToFile() ? "; the same command with --resume runs the rest" : ""));
    // The shell's convention for a process ended by SIGINT: 128 plus signal number 2.
    return 130;
  }
  return 0;
}

}  // namespace

CLI::App* AddSweepCommand(CLI::App& app, study::SweepOptions& options) {
  CLI::App* sweep = app.add_subcommand(
      "sweep", "Run independent tasks over a parameter grid and write one summary row per task as CSV");
  sweep->footer(
      "Each model option takes a value, a comma list (--migration 0,0.1,0.2) or a range\n"
      "START:END:STEP (--migration 0:0.3:0.05, END included when it lands on a step); list\n"
      "items may be ranges. Tasks are the product of the options in the order above, the\n"
      "last varying fastest, then the replicates.");
  // Grid lets each option take several values where the run command takes one: 0:0.3:0.05 stands
  // for the seven values from 0 to 0.3.
  AddModelOptions(*sweep, ModelValues::Grid, options.modelValues);
  AddInstitutionOptions(*sweep, ModelValues::Grid, options.startingSwitches, options.switchChanges);
  // The task limit also bounds the replicates, since even a single grid point with N replicates
  // makes N tasks.
  sweep->add_option("--replicates", options.replicates, "runs per grid point")
      ->type_name("N")
      ->transform(WholeNumber("--replicates", 1, study::kMaxTasks))
      ->capture_default_str();
  sweep->add_option("--seed", options.seed, "stream state from which the tasks' streams are cut")
      ->type_name("S")
      ->capture_default_str();
  sweep->add_option("--rng", options.rng, "random generator: minstd, splitmix64 or philox")
      ->check(CLI::IsMember({"minstd", "splitmix64", "philox"}))
      ->capture_default_str();
  // The default depends on --rng, which is unknown until parsing is over, so the help describes it
  // in words instead of capturing a value.
  sweep
      ->add_option("--stream-spacing", options.spacing,
                   "draws between the starting states of consecutive tasks (default: 134217728 for minstd, "
                   "1099511627776 for splitmix64; philox needs none)")
      ->type_name("K");
  // Must be set before the option is defined, because capture_default_str reads the field at that
  // moment, and before parsing, so that a given --jobs replaces it.
  options.jobs = study::UsableCores();  // the cores this process may run on: a job's share of a node
  sweep->add_option("--jobs", options.jobs, "tasks run at the same time (default: the cores this process may use)")
      ->type_name("N")
      ->transform(WholeNumber("--jobs", 1, INT32_MAX))
      ->capture_default_str();
  sweep->add_option("--shard", options.shard, "run only the K-th of N slices of the tasks")
      ->type_name("K/N")
      ->capture_default_str();
  sweep->add_option("--output", options.output, "CSV file to write (default: standard output)")->type_name("FILE");
  sweep->add_flag("--resume", options.resume, "keep the rows already in --output and run only the missing tasks");
  sweep->add_flag("--force", options.force, "replace an existing --output and the files in --trajectories");
  sweep->add_option("--trajectories", options.trajectories, "also write each task's population rows to DIR/task-N.csv")
      ->type_name("DIR");
  sweep->add_option("--every", options.every, "trajectory rows: generations that are multiples of K, and the last")
      ->type_name("K")
      ->transform(WholeNumber("--every", 1, INT32_MAX))
      ->capture_default_str();
  AddConfigOption(*sweep);
  // Each --case takes one word and keeps its commas. The cases multiply the grid: 3 cases, 4 grid
  // points and 5 replicates make 60 tasks.
  sweep
      ->add_option("--case", options.cases,
                   "a case: values that vary together, e.g. segmentation=on,tax=on (repeatable); the tasks are "
                   "the cases times the grid")
      ->type_name("NAME=VALUE,...")
      ->allow_extra_args(false);
  sweep->add_flag("--per-group", options.perGroup, "trajectories: one row per group, as `run --per-group` writes");
  sweep
      ->add_option("--trajectories-compression", options.trajectoriesCompression,
                   "trajectories: none, gz (DIR/task-N.csv.gz) or zst (DIR/task-N.csv.zst)")
      ->check(CLI::IsMember({"none", "gz", "zst"}))
      ->capture_default_str();
  sweep->add_option("--burn-in", options.burnIn, "statistics over generations G and later (counted from 0)")
      ->type_name("G")
      ->transform(WholeNumber("--burn-in", 0, INT32_MAX))
      ->capture_default_str();
  sweep
      ->add_option("--window", options.window,
                   "statistics over generations FROM to TO, both included (counted from 0); instead of --burn-in")
      ->type_name("FROM:TO");
  // No delimiter is set, because an expression such as first_reach(altruist_share, 0.9) has a
  // comma of its own. Several statistics need several --statistic options.
  sweep
      ->add_option("--statistic", options.statistics,
                   "a statistic of one's own, a column of the summary (repeatable), e.g. max(altruist_share), "
                   "first_reach(altruist_share, 0.9), groups.corr(altruist_share, tax_rate); see docs/columns.md")
      ->type_name("EXPRESSION")
      ->allow_extra_args(false);
  sweep->add_flag("--dry-run", options.dryRun, "check everything and print the number of tasks to run, then stop");
  return sweep;
}

int ExecuteSweep(const SweepOptions& options) {
  study::SweepStudy sweep;
  // Comes first because the warnings, the task count and the shard size below are all read from
  // the prepared study.
  if (auto error = sweep.Prepare(options)) return Refuse(*error);
  WarnIfStreamsWrap(sweep.setup().grid, sweep.setup().settings);
  if (sweep.ResumesInterrupted()) {
    Tell("the record of " + options.output +
         " says \"running\", but no process holds its lock: the sweep that wrote it was interrupted");
  }
  // Leaves before Start, so a dry run writes no record and opens no output, yet it has passed
  // every check in Prepare and shown the warnings above.
  if (options.dryRun) {
    // The count is the answer: a script that reads it must see when it was not written.
    if (study::WriteStandardOutput(std::to_string(sweep.ToRun()) + "\n")) return 0;
    Tell("the number of tasks could not be written to standard output");
    return 1;
  }

  // From the record's first writing on, a signal ends the sweep through its record, never
  // by the default action that would leave it "running".
  InstallInterruptHandler();
  const study::SweepStudy::StartProblem problem = sweep.Start();
  // Both problems can be set at once. The record's is told first because Refuse returns, and the
  // status for a record problem alone is decided only after that.
  if (problem.record) Tell("the record could not be written: " + *problem.record);
  if (problem.output) return Refuse(*problem.output);
  if (problem.record) return 1;
  // Said only once Start has succeeded, so the message never announces a sweep that is then
  // refused.
  if (options.resume) {
    Tell("resuming: " + std::to_string(sweep.existing().doneCount) + " of " + std::to_string(sweep.ShardTasks()) +
         " tasks are already in " + options.output);
  }
  // Counts only the tasks still to run: resuming with 40 of 100 done, the bar goes from 0 to 60.
  Progress progress(sweep.ToRun(), "tasks");
  study::WorkWatch watch;
  watch.interrupted = InterruptRequested;
  // Calls Show, not Update, which would pass on only every 64th call and leave a sweep of 50 tasks
  // without a bar. The lambda holds `progress` by reference, so the bar must outlive RunHere.
  watch.progress = [&](int64_t finished) { progress.Show(finished); };
  sweep.RunHere(watch);
  // Clears the bar before any message is printed, so that the text does not land on its line.
  progress.Finish();
  // Also runs after an interruption or a failed write, so that the record does not stay at
  // "running".
  const auto recordError = sweep.Finish();
  if (recordError) Tell("the record could not be written: " + *recordError);
  const int status = Report(sweep);
  // A record that could not be written turns success into 1 but does not hide another status, such
  // as 130 for an interruption.
  return status == 0 && recordError ? 1 : status;
}

}  // namespace vantorel::cli

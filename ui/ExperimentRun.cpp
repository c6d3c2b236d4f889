/*
 * Carries one sweep from its checks to its recorded end, with the tasks on a thread of their own.
 * Start prepares the study on the calling thread and then starts the pool thread, which takes the
 * cancel request and reports its count and its end through atomics. Finish joins that thread
 * before it reads the outcome, turns the outcome into a message and keeps the ending, so that a
 * second call returns the same one.
 */
#include "ExperimentRun.h"

#include <utility>

#include "OutputPaths.h"

namespace vantorel::ui {

std::optional<std::string> ExperimentRun::Start(study::SweepOptions options, std::unique_ptr<ExperimentRun>& run) {
  options.dryRun = false;
  if (!options.ToFile()) return "the summary needs a file to be written to";
  std::unique_ptr<ExperimentRun> r(new ExperimentRun());
  // The run stays in a local until its thread is going, so a problem leaves the caller's `run` as
  // it was; the destructor then finds no thread to join and returns at once.
  if (auto error = r->study_.Prepare(options)) return error;
  const study::SweepStudy::StartProblem problem = r->study_.Start();
  if (problem.output) return *problem.output;
  if (problem.record) return "the record could not be written: " + *problem.record;
  // The thread keeps the object's own address, which stays valid when ownership moves from `r` to
  // `run`.
  ExperimentRun* self = r.get();
  r->pool_ = std::thread([self] {
    study::WorkWatch watch;
    watch.progress = [self](int64_t finished) { self->finished_.store(finished); };
    watch.cancelled = [self] { return self->cancel_.load(); };
    self->study_.RunHere(watch);
    // Stored before the ended flag, so that whoever sees the flag also sees the final count.
    self->finished_.store(self->study_.outcome().written);
    self->ended_.store(true);
  });
  run = std::move(r);
  return std::nullopt;
}

// Destroying a std::thread that is still joinable would end the program, so a run that was not
// finished is cancelled and joined here.
ExperimentRun::~ExperimentRun() {
  if (!pool_.joinable()) return;
  Cancel();
  Finish();
}

RunEnding ExperimentRun::Finish() {
  if (ending_) return *ending_;
  pool_.join();
  const std::optional<std::string> recordError = study_.Finish();
  const study::WorkOutcome& outcome = study_.outcome();
  const study::SweepOptions& options = study_.options();
  const int64_t done = study_.Done();
  const int64_t tasks = study_.ShardTasks();
  RunEnding ending;
  ending.status = study_.EndStatus();
  const std::string& output = options.output;
  // Write failures are tested before the count, since a run they cut short would otherwise be
  // reported as cancelled.
  if (outcome.outputFailed) {
    ending.failed = true;
    ending.message = "The summary could not be written completely (" + output + ").";
  } else if (outcome.failedTrajectory != 0) {
    ending.failed = true;
    ending.message = "The trajectory of task " + std::to_string(outcome.failedTrajectory) +
                     " could not be written to " + options.trajectories + ".";
  } else if (outcome.written < study_.ToRun()) {
    ending.message = "Cancelled: " + std::to_string(done) + " of " + std::to_string(tasks) + " tasks are written to " +
                     output +
                     ". Run again on the same file to resume (or `vantorel-cli "
                     "sweep --config " +
                     study::RecordPathFor(output) + " --output " + output + " --resume`).";
  } else {
    ending.complete = true;
    ending.message = "Complete: " + std::to_string(tasks) + " tasks written to " + output + ".";
  }
  if (outcome.overruns > 0) {
    ending.message += " " + std::to_string(outcome.overruns) +
                      " tasks took more draws than the stream spacing (up to " + std::to_string(outcome.mostDraws) +
                      " > " + std::to_string(study_.setup().settings.spacing) +
                      "), so their streams ran into those of the following tasks.";
  }
  // A record that cannot be written makes even a full run a failed one; what happened to the
  // output stays first in the message.
  if (recordError) {
    ending.failed = true;
    ending.complete = false;
    ending.message += " The record could not be written: " + *recordError + ".";
  }
  ending_ = ending;
  return ending;
}

}  // namespace vantorel::ui

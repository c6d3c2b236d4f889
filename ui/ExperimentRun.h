#pragma once
// One run of an experiment, made as `vantorel-cli sweep --output FILE` makes it and with
// the same study code: the checks, the output's lock, the rows already there when
// resuming, the record written when the run starts and again when it ends, and the tasks
// on the sweep's worker pool, each from its own stream. The pool runs on a thread of its
// own so that the window stays live; the window asks how far it is and may cancel it, which
// ends it as Ctrl-C ends the runner's: the tasks in progress are dropped, the complete rows
// stay, and the record says how many, so that a resume (here or with `--resume`) runs the
// rest.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "SweepOptions.h"
#include "SweepSetup.h"
#include "SweepStudy.h"

namespace vantorel::ui {

// How a run ended.
struct RunEnding {
  bool complete = false;
  bool failed = false;  // the output, a trajectory or the record could not be written
  std::string message;  // what happened, in a sentence or two
  std::string status;   // the record's status
};

class ExperimentRun {
 public:
  // Prepares and starts the run through the study layer's SweepStudy, as the runner's
  // `sweep` does (`options.resume` and `options.force` as the user chose): the checks and
  // the output's claim, the complete rows when resuming, the record, the output's header,
  // then the tasks. Nothing: the run has started. Otherwise the problem, in the runner's
  // words; a refusal writes nothing, and an output that cannot be opened leaves the
  // record saying so.
  static std::optional<std::string> Start(study::SweepOptions options, std::unique_ptr<ExperimentRun>& run);

  ExperimentRun(const ExperimentRun&) = delete;
  ExperimentRun& operator=(const ExperimentRun&) = delete;
  // Cancels a run still going and waits for it to end, recording it.
  ~ExperimentRun();

  // The tasks of the run (of its shard), those the output held already, and those done.
  int64_t Tasks() const { return study_.ShardTasks(); }
  int64_t AlreadyDone() const { return study_.existing().doneCount; }
  int64_t Done() const { return AlreadyDone() + finished_.load(); }

  // Asks the tasks to stop after their generation in progress.
  void Cancel() { cancel_.store(true); }
  bool Cancelled() const { return cancel_.load(); }
  // True once the worker pool has returned; then Finish ends the run.
  bool Ended() const { return ended_.load(); }
  // Waits for the pool, puts the finished output in task order, writes the record with how
  // the run ended and lets the output go.
  RunEnding Finish();

  const study::SweepOptions& Options() const { return study_.options(); }

 private:
  ExperimentRun() = default;

  study::SweepStudy study_;
  std::atomic<int64_t> finished_{0};
  std::atomic<bool> cancel_{false};
  std::atomic<bool> ended_{false};
  std::thread pool_;
  std::optional<RunEnding> ending_;
};

}  // namespace vantorel::ui

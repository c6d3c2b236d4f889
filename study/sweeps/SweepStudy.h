#pragma once
// A sweep from the first check to the last word, as every front end runs it (the runner's
// `sweep`, Python's sweep with and without output=, the app's Experiment window): checked
// and claimed before anything is written, the rows kept as their tasks finish (run here on
// worker threads, or elsewhere and handed in), and what became of the tasks counted in one
// place. Its rows go to the output, with the record written first, the finished file put
// in task order and the record saying how the sweep ended; or they are held here for the
// caller, in task order, and nothing is written. The front end only shows what happens.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "RowWriter.h"
#include "SweepOptions.h"
#include "SweepRecord.h"
#include "SweepResume.h"
#include "SweepSetup.h"
#include "SweepWorkers.h"

namespace vantorel::study {

// How far a sweep got.
struct WorkOutcome {
  int64_t written = 0;           // rows kept
  bool outputFailed = false;     // some output could not be written: the sweep stopped
  std::string orderProblem;      // why the finished output could not be put in task order
  int64_t failedTrajectory = 0;  // the task whose trajectory could not be written, or 0
  int64_t overruns = 0;          // tasks that took more draws than the spacing
  uint64_t mostDraws = 0;
};

class SweepStudy {
 public:
  // Where the rows go: into the output (a file, a device or standard output, as the
  // options say), or held here for the caller, no file written and no lock taken.
  enum class Rows { Written, Held };

  SweepStudy() = default;
  SweepStudy(const SweepStudy&) = delete;  // the setup and the record point into it
  SweepStudy& operator=(const SweepStudy&) = delete;
  ~SweepStudy();

  // Checks every option and the grid, claims the outputs (their locks; an existing result
  // continued only with resume and the same experiment, replaced only with force) and,
  // when resuming, reads the rows already written. Nothing is written yet (a dry run takes
  // no lock either). Rows held take no output, trajectories or resume. Returns the
  // refusal, in the runner's words.
  std::optional<std::string> Prepare(const SweepOptions& options, Rows rows = Rows::Written);

  const SweepOptions& options() const { return options_; }
  const SweepSetup& setup() const { return setup_; }
  const ExistingRows& existing() const { return existing_; }
  int64_t ShardTasks() const { return shardTasks_; }
  int64_t ToRun() const { return shardTasks_ - existing_.doneCount; }
  // The tasks' streams need more than the generator's period, so that they overlap.
  bool StreamsWrap() const;
  // Resuming a result whose record says "running" though no process holds its lock: the
  // sweep that wrote it was interrupted without saying so.
  bool ResumesInterrupted() const;
  // The shard's tasks not yet in the output, in task order.
  std::vector<int64_t> TasksToRun() const;
  // The summary's header, with its newline.
  std::string Header() const;

  // Rows written: writes the record ("running"), then opens the output and writes its
  // header unless it has one. `record` says why the record could not be written (then
  // nothing else is done), `output` why the output could not be opened (the record then
  // says "failed"). Rows held: nothing is written.
  struct StartProblem {
    std::optional<std::string> record;
    std::optional<std::string> output;
  };
  StartProblem Start();

  // Runs the tasks still to run on up to options().jobs threads, keeping each row as its
  // task finishes; stops early when `watch` asks to or a write fails.
  void RunHere(const WorkWatch& watch);

  // Or takes the row of a task run elsewhere (without its line break) and the draws it
  // took, in whatever order the tasks finish. A row that is not of a task still to run,
  // exactly as this sweep plans it, is refused and not kept; a write that fails stops the
  // sweep. Returns why the row was not kept.
  std::optional<std::string> TakeRow(const std::string& row, uint64_t draws);

  // Rows written: closes the output, puts a complete file in task order and writes the
  // record with how the sweep ended. Returns why the record could not be written. Called
  // once more, it does nothing.
  std::optional<std::string> Finish();

  const WorkOutcome& outcome() const { return outcome_; }
  // The tasks in the output once the sweep has ended: those before and those kept now.
  int64_t Done() const { return existing_.doneCount + outcome_.written; }
  // The record's status once the sweep has ended: complete, interrupted or failed.
  std::string EndStatus() const;
  // Rows held: each task's row with its line break, by slot in the shard (in task order);
  // empty for a task that did not finish.
  const std::vector<std::string>& HeldRows() const { return held_; }

 private:
  // Whether Start has readied the rows' destination and the sweep has not ended.
  bool UnderWay() const;
  // Keeps a finished task's row (with its line break) and counts it; false when the
  // output could not be written, which stops the sweep.
  bool Keep(int64_t slot, std::string_view row, uint64_t draws);

  SweepOptions options_;
  Rows rows_ = Rows::Written;
  SweepSetup setup_;
  SweepLocks locks_;
  ExistingRows existing_;
  std::optional<Experiment> experiment_;
  std::optional<SweepRecordKeeper> record_;
  std::optional<RowWriter> out_;
  std::vector<std::string> held_;
  std::vector<bool> taken_;  // by slot: rows kept since Start
  int64_t shardTasks_ = 0;
  bool started_ = false;
  bool headerWritten_ = false;
  bool finished_ = false;
  WorkOutcome outcome_;
};

}  // namespace vantorel::study

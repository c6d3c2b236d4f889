#pragma once
// A sweep with its output and record, from the first check to the record's last word, as
// every front end runs it (the runner's `sweep`, Python's sweep(output=...)): checked and
// claimed before anything is written, the record first, the rows as their tasks finish
// (run here on worker threads, or elsewhere and handed in), the finished file in task
// order, and the record saying how the sweep ended. The front end only shows what happens.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "RowWriter.h"
#include "SweepOptions.h"
#include "SweepRecord.h"
#include "SweepResume.h"
#include "SweepSetup.h"
#include "SweepWorkers.h"

namespace vantorel::study {

class SweepStudy {
 public:
  SweepStudy() = default;
  SweepStudy(const SweepStudy&) = delete;  // the setup and the record point into it
  SweepStudy& operator=(const SweepStudy&) = delete;
  ~SweepStudy();

  // Checks every option and the grid, claims the outputs (their locks; an existing result
  // continued only with resume and the same experiment, replaced only with force) and,
  // when resuming, reads the rows already written. Nothing is written yet (a dry run takes
  // no lock either). Returns the refusal, in the runner's words.
  std::optional<std::string> Prepare(const SweepOptions& options);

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

  // Writes the record ("running"), then opens the output and writes its header unless it
  // has one. `record` says why the record could not be written (then nothing else is
  // done), `output` why the output could not be opened (the record then says "failed").
  struct StartProblem {
    std::optional<std::string> record;
    std::optional<std::string> output;
  };
  StartProblem Start();

  // Runs the tasks still to run on up to options().jobs threads, writing each row as its
  // task finishes; stops early when `watch` asks to or a write fails.
  void RunHere(const WorkWatch& watch);

  // Or takes the row of a task run elsewhere (without its line break) and the draws it
  // took, in whatever order the tasks finish. A row that is not of a task still to run,
  // exactly as this sweep plans it, is refused and not written; a write that fails stops
  // the sweep. Returns why the row was not written.
  std::optional<std::string> TakeRow(const std::string& row, uint64_t draws);

  // Closes the output, puts a complete file in task order and writes the record with how
  // the sweep ended. Returns why the record could not be written. Called once more, it
  // does nothing.
  std::optional<std::string> Finish();

  const WorkOutcome& outcome() const { return outcome_; }
  // The tasks in the output once the sweep has ended: those before and those written now.
  int64_t Done() const { return existing_.doneCount + outcome_.written; }
  // The record's status once the sweep has ended: complete, interrupted or failed.
  std::string EndStatus() const;

 private:
  SweepOptions options_;
  SweepSetup setup_;
  SweepLocks locks_;
  ExistingRows existing_;
  std::optional<Experiment> experiment_;
  std::optional<SweepRecordKeeper> record_;
  std::optional<RowWriter> out_;
  std::vector<bool> taken_;  // by slot: rows handed in by TakeRow
  int64_t shardTasks_ = 0;
  bool headerWritten_ = false;
  bool finished_ = false;
  WorkOutcome outcome_;
};

}  // namespace vantorel::study

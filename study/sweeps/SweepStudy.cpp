/*
 * Carries a sweep from its options to its final record. Prepare checks and claims, Start opens the
 * destination, RunHere or TakeRow brings in rows, and Finish closes and records the end. Both ways
 * of bringing in rows meet in Keep, which writes or holds the row and updates the counts that
 * EndStatus later reads. Slots in the shard index the earlier rows, the rows taken now and the
 * held rows alike.
 */
#include "SweepStudy.h"

#include <algorithm>
#include <utility>

#include "SummaryRow.h"
#include "TaskOrder.h"
#include "TaskStreams.h"

namespace vantorel::study {

SweepStudy::~SweepStudy() {
  // A study left without Finish (an exception in the front end) still closes its output.
  if (out_) out_->Close();
}

std::optional<std::string> SweepStudy::Prepare(const SweepOptions& options, Rows rows) {
  options_ = options;
  rows_ = rows;
  if (rows_ == Rows::Held && (!options_.output.empty() || !options_.trajectories.empty() || options_.resume)) {
    return "a sweep whose rows are held writes no files: no --output, --trajectories or --resume";
  }
  if (auto error = PrepareSweep(options_, setup_)) return error;
  if (rows_ == Rows::Written) {
    experiment_ = SweepExperiment(options_, setup_);
    if (auto error = ClaimOutputs(options_, *experiment_, locks_)) return error;
  }
  // Earlier rows are read after the outputs are claimed, and the trajectories are checked against
  // the slots those rows mark as done.
  if (options_.resume) {
    if (auto error = ReadExistingRows(options_.output, setup_, existing_)) return error;
    if (auto error = CheckTrajectories(options_.trajectories, setup_, existing_.done, options_.perGroup)) {
      return error;
    }
  }
  shardTasks_ = setup_.shard.Size(setup_.grid.TaskCount());
  return std::nullopt;
}

bool SweepStudy::StreamsWrap() const {
  return study::StreamsWrap(setup_.settings.kind, setup_.grid.TaskCount(), setup_.settings.spacing);
}

bool SweepStudy::ResumesInterrupted() const {
  // The opening parenthesis matters: EndStatus writes "interrupted with ...", which this prefix
  // does not match.
  return options_.resume && locks_.resumedStatus.starts_with("interrupted (");
}

std::vector<int64_t> SweepStudy::TasksToRun() const {
  std::vector<int64_t> tasks;
  for (int64_t slot = 0; slot < shardTasks_; ++slot) {
    if (existing_.done.empty() || !existing_.done[static_cast<size_t>(slot)]) tasks.push_back(setup_.shard.Task(slot));
  }
  return tasks;
}

std::string SweepStudy::Header() const { return SummaryHeader(setup_.settings.own); }

SweepStudy::StartProblem SweepStudy::Start() {
  StartProblem problem;
  started_ = true;
  taken_.assign(static_cast<size_t>(shardTasks_), false);
  if (rows_ == Rows::Held) {
    held_.assign(static_cast<size_t>(shardTasks_), std::string());
    return problem;
  }
  // The record first: a sweep whose record cannot be written has not touched its output.
  record_.emplace(options_, std::move(*experiment_), shardTasks_, setup_.grid.TaskCount());
  if (auto error = record_->Write(existing_.doneCount, "running", false)) {
    problem.record = *error;
    finished_ = true;
    return problem;
  }
  std::FILE* file = nullptr;
  if (auto error = OpenSweepOutput(options_, existing_, file)) {
    problem.output = *error;
    problem.record = record_->Write(existing_.doneCount, "failed: " + *error, true);
    finished_ = true;
    return problem;
  }
  out_.emplace(file, OutputCompression(options_.output));
  // A resumed file that was cut inside its header has none, and gets it here. The flush shows
  // whether the output takes data before a task is run.
  if (!existing_.hasHeader) out_->buffer() += Header();
  headerWritten_ = out_->Flush();
  if (!headerWritten_) outcome_.outputFailed = true;
  return problem;
}

bool SweepStudy::UnderWay() const {
  if (!started_ || finished_) return false;
  return rows_ == Rows::Held || (out_ && headerWritten_);
}

bool SweepStudy::Keep(int64_t slot, std::string_view row, uint64_t draws) {
  if (rows_ == Rows::Held) {
    held_[static_cast<size_t>(slot)] = row;
  } else {
    // The slot is marked and counted only after the flush succeeds, so a row that failed to reach
    // the output is not reported as written.
    out_->buffer() += row;
    if (!out_->Flush()) {
      outcome_.outputFailed = true;
      return false;
    }
  }
  taken_[static_cast<size_t>(slot)] = true;
  ++outcome_.written;
  // Drawing exactly the spacing is no overrun; with a spacing of 1000, the 1001st draw makes it
  // one.
  if (draws > setup_.settings.spacing) ++outcome_.overruns;
  outcome_.mostDraws = std::max(outcome_.mostDraws, draws);
  return true;
}

void SweepStudy::RunHere(const WorkWatch& watch) {
  if (!UnderWay()) return;
  const int64_t toRun = ToRun();
  // Nothing is left when a resumed output already holds the whole shard.
  if (toRun <= 0) return;
  RunWorkers(setup_, existing_.done, options_.jobs, toRun, watch,
             [&](const SweepTask& task, const TaskOutcome& outcome) {
               if (outcome.writeFailed) {
                 // The first failure is the one reported; returning false stops the remaining
                 // work.
                 if (outcome_.failedTrajectory == 0) outcome_.failedTrajectory = task.number;
                 return false;
               }
               return Keep(setup_.shard.Slot(task.number), outcome.row, outcome.draws);
             });
}

std::optional<std::string> SweepStudy::TakeRow(const std::string& row, uint64_t draws) {
  if (!started_ || finished_ || (rows_ == Rows::Written && !out_)) return "the sweep is not under way";
  if (outcome_.outputFailed) return "the output could not be written";
  int64_t number = 0;
  if (auto problem = CheckTaskRow(row, setup_, number)) return "a row handed in: " + *problem;
  // The shard is checked before the slot is used, since Slot divides without checking. In shard
  // 2/3, task 5 has slot 1, and task 6 would also give (6 - 2) / 3 = 1 although it belongs to
  // another shard.
  if (!setup_.shard.Holds(number)) return "a row handed in: task " + std::to_string(number) + " is of another shard";
  const int64_t slot = setup_.shard.Slot(number);
  // Rows from the earlier run and rows kept since Start are tracked apart, so a duplicate of
  // either is caught here.
  if ((!existing_.done.empty() && existing_.done[static_cast<size_t>(slot)]) || taken_[static_cast<size_t>(slot)]) {
    return "a row handed in: task " + std::to_string(number) + " is in the output already";
  }
  if (!Keep(slot, row + '\n', draws)) return "the output could not be written";
  return std::nullopt;
}

// The order matters: the output is closed before it is read back for sorting, the record is
// written once the result of that is known, and the locks are released last. After a failed Start,
// finished_ is already set and this returns at once.
std::optional<std::string> SweepStudy::Finish() {
  if (finished_) return std::nullopt;
  finished_ = true;
  if (out_ && !out_->Close()) outcome_.outputFailed = true;
  out_.reset();
  const bool allIn = !outcome_.outputFailed && outcome_.failedTrajectory == 0 && outcome_.written == ToRun();
  // Once every task is in, the file is rewritten in task order (under the output's lock),
  // so that the finished file is the same bytes whatever the jobs, order and resumptions.
  if (allIn && options_.ToFile()) {
    if (auto problem = PutRowsInTaskOrder(options_.output)) {
      outcome_.outputFailed = true;
      outcome_.orderProblem = *problem;
    }
  }
  if (!record_) return std::nullopt;
  auto error = record_->Write(Done(), EndStatus(), true);
  locks_.output.reset();
  locks_.trajectories.reset();
  return error;
}

std::string SweepStudy::EndStatus() const {
  // Failures come before the count, as a failed write also leaves tasks missing and would
  // otherwise read as an interruption.
  if (outcome_.outputFailed) return "failed: the output could not be written";
  if (outcome_.failedTrajectory != 0) {
    return "failed: the trajectory of task " + std::to_string(outcome_.failedTrajectory) + " could not be written";
  }
  // Both sides leave out earlier rows: in a shard of 10 with 4 done before and 3 now, 3 < 6 gives
  // "interrupted with 7 of 10".
  if (outcome_.written < ToRun()) {
    return "interrupted with " + std::to_string(Done()) + " of " + std::to_string(shardTasks_) + " tasks written";
  }
  return "complete";
}

}  // namespace vantorel::study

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

std::optional<std::string> SweepStudy::Prepare(const SweepOptions& options) {
  options_ = options;
  if (auto error = PrepareSweep(options_, setup_)) return error;
  experiment_ = SweepExperiment(options_, setup_);
  if (auto error = ClaimOutputs(options_, *experiment_, locks_)) return error;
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
  return options_.resume && locks_.resumedStatus.starts_with("interrupted (");
}

std::vector<int64_t> SweepStudy::TasksToRun() const {
  std::vector<int64_t> tasks;
  for (int64_t slot = 0; slot < shardTasks_; ++slot) {
    if (existing_.done.empty() || !existing_.done[static_cast<size_t>(slot)]) tasks.push_back(setup_.shard.Task(slot));
  }
  return tasks;
}

SweepStudy::StartProblem SweepStudy::Start() {
  StartProblem problem;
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
  if (!existing_.hasHeader) out_->buffer() += SummaryHeader(setup_.settings.own);
  headerWritten_ = out_->Flush();
  if (!headerWritten_) outcome_.outputFailed = true;
  taken_.assign(static_cast<size_t>(shardTasks_), false);
  return problem;
}

void SweepStudy::RunHere(const WorkWatch& watch) {
  if (!out_ || !headerWritten_ || finished_) return;
  const int64_t toRun = ToRun();
  if (toRun > 0) outcome_ = RunWorkers(setup_, existing_, *out_, options_.jobs, toRun, watch);
}

std::optional<std::string> SweepStudy::TakeRow(const std::string& row, uint64_t draws) {
  if (!out_ || finished_) return "the sweep is not under way";
  if (outcome_.outputFailed) return "the output could not be written";
  int64_t number = 0;
  if (auto problem = CheckTaskRow(row, setup_, number)) return "a row handed in: " + *problem;
  if (!setup_.shard.Holds(number)) return "a row handed in: task " + std::to_string(number) + " is of another shard";
  const auto slot = static_cast<size_t>(setup_.shard.Slot(number));
  if ((!existing_.done.empty() && existing_.done[slot]) || taken_[slot]) {
    return "a row handed in: task " + std::to_string(number) + " is in the output already";
  }
  out_->buffer() += row;
  out_->buffer() += '\n';
  if (!out_->Flush()) {
    outcome_.outputFailed = true;
    return "the output could not be written";
  }
  taken_[slot] = true;
  ++outcome_.written;
  if (draws > setup_.settings.spacing) ++outcome_.overruns;
  outcome_.mostDraws = std::max(outcome_.mostDraws, draws);
  return std::nullopt;
}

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

std::string SweepStudy::EndStatus() const { return study::EndStatus(outcome_, ToRun(), Done(), shardTasks_); }

}  // namespace vantorel::study

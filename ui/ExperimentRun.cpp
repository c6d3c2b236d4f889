#include "ExperimentRun.h"

#include <filesystem>
#include <utility>

#include "ExperimentRecord.h"

namespace vantorel::ui {

ExistingResult LookAtOutput(const study::SweepOptions& options, const study::SweepSetup& setup) {
  ExistingResult result;
  std::error_code error;
  if (!options.ToFile() || !std::filesystem::exists(options.output, error)) return result;
  result.kind = ExistingResult::Kind::Other;
  std::string problem;
  const auto record = study::ReadRecord(study::RecordPathFor(options.output), problem);
  if (!record) return result;
  result.status = record->status;
  result.tasksDone = record->tasksDone;
  result.tasksTotal = record->tasksTotal;
  if (record->identity == study::Identity(study::SweepExperiment(options, setup))) {
    result.kind = ExistingResult::Kind::SameExperiment;
  }
  return result;
}

std::optional<std::string> ExperimentRun::Start(study::SweepOptions options, std::unique_ptr<ExperimentRun>& run) {
  std::unique_ptr<ExperimentRun> r(new ExperimentRun());
  r->options_ = std::move(options);
  r->options_.dryRun = false;
  const study::SweepOptions& o = r->options_;
  if (!o.ToFile()) return "the summary needs a file to be written to";
  if (auto error = study::PrepareSweep(o, r->setup_)) return error;
  study::Experiment experiment = study::SweepExperiment(o, r->setup_);
  if (auto error = study::ClaimOutputs(o, experiment, r->locks_)) return error;
  if (o.resume) {
    if (auto error = study::ReadExistingRows(o.output, r->setup_, r->existing_)) return error;
  }
  r->shardTasks_ = r->setup_.shard.Size(r->setup_.grid.TaskCount());
  r->toRun_ = r->shardTasks_ - r->existing_.doneCount;
  std::FILE* file = nullptr;
  if (auto error = study::OpenSweepOutput(o, r->existing_, file)) return error;
  r->record_.emplace(o, std::move(experiment), r->shardTasks_, r->setup_.grid.TaskCount());
  if (auto error = r->record_->Write(r->existing_.doneCount, "running", false)) {
    std::fclose(file);
    return "the record could not be written: " + *error;
  }
  ExperimentRun* self = r.get();
  r->pool_ = std::thread([self, file] {
    study::WorkWatch watch;
    watch.progress = [self](int64_t finished) { self->finished_.store(finished); };
    watch.cancelled = [self] { return self->cancel_.load(); };
    self->outcome_ = study::WriteSweepRows(self->options_, self->setup_, self->existing_, file, self->toRun_, watch);
    self->finished_.store(self->outcome_.written);
    self->ended_.store(true);
  });
  run = std::move(r);
  return std::nullopt;
}

ExperimentRun::~ExperimentRun() {
  if (!pool_.joinable()) return;
  Cancel();
  Finish();
}

RunEnding ExperimentRun::Finish() {
  if (ending_) return *ending_;
  pool_.join();
  const study::WorkOutcome& outcome = outcome_;
  const int64_t done = existing_.doneCount + outcome.written;
  RunEnding ending;
  ending.status = study::EndStatus(outcome, toRun_, done, shardTasks_);
  const std::string& output = options_.output;
  if (outcome.outputFailed) {
    ending.failed = true;
    ending.message = "The summary could not be written completely (" + output + ").";
  } else if (outcome.failedTrajectory != 0) {
    ending.failed = true;
    ending.message = "The trajectory of task " + std::to_string(outcome.failedTrajectory) +
                     " could not be written to " + options_.trajectories + ".";
  } else if (outcome.written < toRun_) {
    ending.message = "Cancelled: " + std::to_string(done) + " of " + std::to_string(shardTasks_) +
                     " tasks are written to " + output +
                     ". Run again on the same file to resume (or `vantorel-cli "
                     "sweep --config " +
                     study::RecordPathFor(output) + " --output " + output + " --resume`).";
  } else {
    ending.complete = true;
    ending.message = "Complete: " + std::to_string(shardTasks_) + " tasks written to " + output + ".";
  }
  if (outcome.overruns > 0) {
    ending.message += " " + std::to_string(outcome.overruns) +
                      " tasks took more draws than the stream spacing (up to " + std::to_string(outcome.mostDraws) +
                      " > " + std::to_string(setup_.settings.spacing) +
                      "), so their streams ran into those of the following tasks.";
  }
  if (const auto error = record_->Write(done, ending.status, true)) {
    ending.failed = true;
    ending.complete = false;
    ending.message += " The record could not be written: " + *error + ".";
  }
  locks_.output.reset();
  locks_.trajectories.reset();
  ending_ = ending;
  return ending;
}

}  // namespace vantorel::ui

#include "SweepTask.h"

#include <cstdio>
#include <filesystem>
#include <optional>

#include "Interrupt.h"
#include "StreamChoice.h"
#include "NumberFormat.h"
#include "PopulationSetup.h"
#include "Precision.h"
#include "RowWriter.h"
#include "RunLoop.h"
#include "SummaryRow.h"
#include "TaskStreams.h"
#include "TrajectoryCsv.h"

namespace vantorel::cli {
namespace {

// Gathers the summary statistics as the generations pass; nothing per generation is kept.
class SummaryHost : public RunHost {
 public:
  SummaryHost(const study::SweepTask& task, const TaskSettings& settings, RowWriter* trajectory)
      : rounds_(task.params.rounds), settings_(settings), trajectory_(trajectory),
        boxes_(StartingSwitches(task.params)) {
    if (settings.switches != nullptr) schedule_ = study::SwitchSchedule(*settings.switches);
  }

  bool StopRequested() override {
    stopped_ = InterruptRequested() || (settings_.stop != nullptr && settings_.stop->load());
    return stopped_;
  }
  Switches CurrentSwitches(int32_t generation) override {
    schedule_.Apply(generation, boxes_);
    return boxes_;
  }
  void GenerationDone(const World& world, int32_t generation) override {
    const PopulationPoint point = MeasurePopulation(world);
    altruistSum_ += point.altruistShare;
    for (size_t i = 0; i < kInstitutionCount; ++i) levelSums_[i] += point.meanLevel[i];
    if (point.altruistShare > 0.5) ++majority_;
    for (const CGroup& group : world) wars_ += group.won == 1 ? 1 : 0;
    if (trajectory_ != nullptr && (generation % settings_.every == 0 || generation == rounds_ - 1)) {
      AppendPopulationRow(trajectory_->buffer(), 1, generation, point);
      trajectory_->RowsAdded();
    }
  }

  bool stopped() const { return stopped_; }

  // The statistics columns up to the number of wars, each followed by a comma.
  void AppendStatistics(std::string& row, const PopulationPoint& final) const {
    const auto mean = [&](Real sum) {
      // Over no generations there is no mean: the field is left empty.
      if (rounds_ > 0) AppendDouble(row, static_cast<double>(sum / rounds_));
      row += ',';
    };
    const auto value = [&](double v) {
      AppendDouble(row, v);
      row += ',';
    };
    mean(altruistSum_);
    mean(static_cast<Real>(majority_));
    value(final.altruistShare);
    for (size_t i = 0; i < kInstitutionCount; ++i) {
      mean(levelSums_[i]);
      value(final.meanLevel[i]);
    }
    AppendInt(row, wars_);
    row += ',';
  }

 private:
  int32_t rounds_;
  const TaskSettings& settings_;
  RowWriter* trajectory_;
  study::SwitchSchedule schedule_;
  Switches boxes_;
  Real altruistSum_ = 0;
  std::array<Real, kInstitutionCount> levelSums_{};
  int64_t majority_ = 0;
  int64_t wars_ = 0;
  bool stopped_ = false;
};

// A task's trajectory file, DIR/task-N.csv, written as DIR/task-N.csv.part until it is
// complete, so that no half-written trajectory ever carries the final name.
class TrajectoryFile {
 public:
  TrajectoryFile(const std::string& dir, int64_t number)
      : path_((std::filesystem::path(dir) / ("task-" + std::to_string(number) + ".csv")).string()),
        partial_(path_ + ".part"), rows_(std::fopen(partial_.c_str(), "wb")), open_(rows_.Open()) {
    if (open_) rows_.buffer() += kPopulationHeader;
  }

  bool open() const { return open_; }
  RowWriter& rows() { return rows_; }
  // Writes the rest and gives the file its final name; false (and no file) on failure.
  bool Complete() {
    std::error_code renamed;
    if (rows_.Close() && (std::filesystem::rename(partial_, path_, renamed), !renamed)) return true;
    std::remove(partial_.c_str());
    return false;
  }
  void Discard() {
    rows_.Close();
    std::remove(partial_.c_str());
  }

 private:
  std::string path_;
  std::string partial_;
  RowWriter rows_;
  bool open_;
};

}  // namespace

TaskOutcome RunTask(const study::SweepTask& task, const TaskSettings& settings) {
  TaskOutcome outcome;
  std::optional<TrajectoryFile> trajectory;
  if (!settings.trajectoryDir.empty()) {
    trajectory.emplace(settings.trajectoryDir, task.number);
    if (!trajectory->open()) {
      outcome.writeFailed = true;
      return outcome;
    }
  }
  RandomStream rng = study::TaskStream(settings.kind, settings.seed, settings.spacing, task.number);
  const uint64_t start = rng.State();
  const std::string startText = study::StateText(rng);
  SummaryHost host(task, settings, trajectory ? &trajectory->rows() : nullptr);
  World world = SetUpPopulation(task.params, rng);
  RunGenerations(world, task.params, rng, host);

  if (host.stopped()) {
    if (trajectory) trajectory->Discard();
    outcome.interrupted = true;
    return outcome;
  }
  if (trajectory && !trajectory->Complete()) {
    outcome.writeFailed = true;
    return outcome;
  }
  outcome.draws = study::DrawsBetween(settings.kind, start, rng.State());
  outcome.row = TaskRowPrefix(task, settings.switchesColumn, settings.kind, startText);
  host.AppendStatistics(outcome.row, MeasurePopulation(world));
  outcome.row += study::StateText(rng) + "," + std::to_string(outcome.draws) + "\n";
  return outcome;
}

}  // namespace vantorel::cli

#include "SweepTask.h"

#include <cstdio>
#include <filesystem>
#include <optional>

#include "Interrupt.h"
#include "NumberFormat.h"
#include "PopulationSetup.h"
#include "Precision.h"
#include "RowWriter.h"
#include "RunLoop.h"
#include "SummaryRow.h"
#include "TaskStreams.h"
#include "TrajectoryCsv.h"
#include "WindowColumns.h"
#include "WindowStatistics.h"

namespace vantorel::cli {
namespace {

// Gathers the summary statistics as the generations pass; nothing per generation is kept.
class SummaryHost : public RunHost {
 public:
  SummaryHost(const study::SweepTask& task, const TaskSettings& settings, RowWriter* trajectory)
      : rounds_(task.params.rounds), settings_(settings), trajectory_(trajectory),
        boxes_(StartingSwitches(task.params)), window_(settings.burnIn) {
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
    window_.Add(generation, point);
    for (const CGroup& group : world) wars_ += group.won == 1 ? 1 : 0;
    if (trajectory_ != nullptr && (generation % settings_.every == 0 || generation == rounds_ - 1)) {
      if (settings_.perGroup) {
        AppendPerGroupRows(trajectory_->buffer(), 1, generation, world);
      } else {
        AppendPopulationRow(trajectory_->buffer(), 1, generation, point);
      }
      trajectory_->RowsAdded();
    }
  }

  bool stopped() const { return stopped_; }
  const study::WindowStatistics& window() const { return window_; }

  // The statistics columns up to the number of wars, each followed by a comma.
  void AppendStatistics(std::string& row, const PopulationPoint& final) const {
    const auto mean = [&](study::WindowStat stat) {
      // Over no generations there is no mean: the field is left empty.
      AppendField(row, window_.Value(stat));
      row += ',';
    };
    const auto value = [&](double v) {
      AppendDouble(row, v);
      row += ',';
    };
    mean(study::WindowStat::MeanAltruistShare);
    mean(study::WindowStat::AltruistMajorityShare);
    value(final.altruistShare);
    mean(study::WindowStat::MeanSegLevel);
    value(final.meanSegLevel);
    mean(study::WindowStat::MeanTaxRate);
    value(final.meanTaxRate);
    AppendInt(row, wars_);
    row += ',';
  }

 private:
  int32_t rounds_;
  const TaskSettings& settings_;
  RowWriter* trajectory_;
  study::SwitchSchedule schedule_;
  Switches boxes_;
  study::WindowStatistics window_;
  int64_t wars_ = 0;
  bool stopped_ = false;
};

// A task's trajectory file, DIR/task-N.csv, written as DIR/task-N.csv.part until it is
// complete, so that no half-written trajectory ever carries the final name.
class TrajectoryFile {
 public:
  TrajectoryFile(const std::string& dir, int64_t number, bool perGroup)
      : path_((std::filesystem::path(dir) / ("task-" + std::to_string(number) + ".csv")).string()),
        partial_(path_ + ".part"), rows_(std::fopen(partial_.c_str(), "wb")), open_(rows_.Open()) {
    if (open_) rows_.buffer() += perGroup ? kPerGroupHeader : kPopulationHeader;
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
    trajectory.emplace(settings.trajectoryDir, task.number, settings.perGroup);
    if (!trajectory->open()) {
      outcome.writeFailed = true;
      return outcome;
    }
  }
  RandomStream rng = study::TaskStream(settings.kind, settings.seed, settings.spacing, task.number);
  const uint64_t start = rng.State();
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
  outcome.row = TaskRowPrefix(task, settings.switchesColumn, settings.kind, start);
  host.AppendStatistics(outcome.row, MeasurePopulation(world));
  outcome.row += std::to_string(rng.State()) + "," + std::to_string(outcome.draws);
  AppendWindowColumns(outcome.row, host.window());
  outcome.row += '\n';
  return outcome;
}

}  // namespace vantorel::cli

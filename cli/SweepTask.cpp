#include "SweepTask.h"

#include <cstdio>
#include <filesystem>

#include "Interrupt.h"
#include "NumberFormat.h"
#include "PopulationSetup.h"
#include "Precision.h"
#include "RowWriter.h"
#include "RunLoop.h"
#include "StreamOptions.h"
#include "SweepStreams.h"
#include "TrajectoryCsv.h"

namespace vantorel::cli {
namespace {

// Gathers the summary statistics as the generations pass; nothing per generation is kept.
class SummaryHost : public RunHost {
 public:
  SummaryHost(const SweepTask& task, const TaskSettings& settings, RowWriter* trajectory)
      : rounds_(task.params.rounds), settings_(settings), trajectory_(trajectory),
        boxes_{task.params.segOn, task.params.taxOn} {
    if (settings.switches != nullptr) {
      for (const SwitchChange& change : *settings.switches) schedule_.Add(change);
    }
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
    segSum_ += point.meanSegLevel;
    taxSum_ += point.meanTaxRate;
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
    mean(segSum_);
    value(final.meanSegLevel);
    mean(taxSum_);
    value(final.meanTaxRate);
    AppendInt(row, wars_);
    row += ',';
  }

 private:
  int32_t rounds_;
  const TaskSettings& settings_;
  RowWriter* trajectory_;
  SwitchSchedule schedule_;
  Switches boxes_;
  Real altruistSum_ = 0;
  Real segSum_ = 0;
  Real taxSum_ = 0;
  int64_t majority_ = 0;
  int64_t wars_ = 0;
  bool stopped_ = false;
};

std::string ColumnName(const char* flag) {
  std::string name(flag + 2);
  for (char& ch : name) {
    if (ch == '-') ch = '_';
  }
  return name;
}

}  // namespace

std::string SummaryHeader() {
  std::string header = "task";
  for (const ModelOption& option : ModelOptions()) header += "," + ColumnName(option.flag);
  header +=
      ",segmentation,tax,switches,replicate,rng,start_state,"
      "mean_altruist_share,altruist_majority_share,final_altruist_share,"
      "mean_seg_level,final_seg_level,mean_tax_rate,final_tax_rate,wars,final_state,draws\n";
  return header;
}

std::string SwitchesColumn(const std::vector<SwitchChange>& changes) {
  std::string text;
  for (const SwitchChange& change : changes) {
    if (!text.empty()) text += ' ';
    text += std::to_string(change.generation) + ":";
    if (change.segOn) text += std::string("seg=") + (*change.segOn ? "on" : "off");
    if (change.segOn && change.taxOn) text += ';';
    if (change.taxOn) text += std::string("tax=") + (*change.taxOn ? "on" : "off");
  }
  return text;
}

std::string TaskRowPrefix(const SweepTask& task, const std::string& switches, RandomStream::Kind kind,
                          uint64_t startState) {
  std::string row;
  AppendInt(row, task.number);
  row += ',';
  for (const ModelOption& option : ModelOptions()) row += FormatField(option, task.params) + ",";
  row += task.params.segOn ? "on," : "off,";
  row += task.params.taxOn ? "on," : "off,";
  row += switches + ",";
  AppendInt(row, task.replicate);
  row += std::string(",") + RngName(kind) + "," + std::to_string(startState) + ",";
  return row;
}

std::string TrajectoryPath(const std::string& dir, int64_t number) {
  return (std::filesystem::path(dir) / ("task-" + std::to_string(number) + ".csv")).string();
}

TaskOutcome RunTask(const SweepTask& task, const TaskSettings& settings) {
  TaskOutcome outcome;
  RandomStream rng = TaskStream(settings.kind, settings.seed, settings.spacing, task.number);
  const uint64_t start = rng.State();

  std::string path;
  std::string partial;
  std::FILE* file = nullptr;
  if (!settings.trajectoryDir.empty()) {
    path = TrajectoryPath(settings.trajectoryDir, task.number);
    partial = path + ".part";
    file = std::fopen(partial.c_str(), "wb");
    if (file == nullptr) {
      outcome.writeFailed = true;
      return outcome;
    }
  }
  RowWriter trajectory(file);
  if (file != nullptr) trajectory.buffer() += kPopulationHeader;

  SummaryHost host(task, settings, file != nullptr ? &trajectory : nullptr);
  World world = SetUpPopulation(task.params, rng);
  RunGenerations(world, task.params, rng, host);

  if (host.stopped()) {
    outcome.interrupted = true;
    trajectory.Close();
    if (file != nullptr) std::remove(partial.c_str());
    return outcome;
  }
  if (file != nullptr) {
    std::error_code renamed;
    if (!trajectory.Close() || (std::filesystem::rename(partial, path, renamed), renamed)) {
      std::remove(partial.c_str());
      outcome.writeFailed = true;
      return outcome;
    }
  }
  outcome.draws = DrawsBetween(settings.kind, start, rng.State());
  outcome.row = TaskRowPrefix(task, settings.switchesColumn, settings.kind, start);
  host.AppendStatistics(outcome.row, MeasurePopulation(world));
  outcome.row += std::to_string(rng.State()) + "," + std::to_string(outcome.draws) + "\n";
  return outcome;
}

}  // namespace vantorel::cli

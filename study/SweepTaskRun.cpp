/*
 * Runs one task of a sweep from its own random stream and turns it into one summary row. RunTask
 * sets up the population and hands it with a SummaryHost to RunGenerations; the host supplies the
 * switches, answers whether to stop, accumulates the window's statistics and feeds the optional
 * trajectory. Setup and generations draw from the same stream, so its states before and after
 * bracket all the task drew. A stopped task gives no row and drops its trajectory.
 */
#include "SweepTaskRun.h"

#include <array>
#include <optional>

#include "NumberFormat.h"
#include "PopulationSetup.h"
#include "Precision.h"
#include "RunLoop.h"
#include "StreamChoice.h"
#include "SummaryRow.h"
#include "TaskTrajectory.h"
#include "TaskStreams.h"
#include "WindowColumns.h"
#include "WindowStatistics.h"

namespace vantorel::study {
namespace {

// The mean level of each institution over the window, in the order of the institutions.
constexpr std::array<WindowStat, kInstitutionCount> kMeanLevelStats = {WindowStat::MeanSegLevel,
                                                                       WindowStat::MeanTaxRate};

// Gathers the summary statistics as the generations pass; nothing per generation is kept.
class SummaryHost : public RunHost {
 public:
  // The settings are kept by reference and the trajectory by plain pointer, so both must outlive
  // the host.
  SummaryHost(const SweepTask& task, const TaskSettings& settings, TaskTrajectory* trajectory)
      : rounds_(task.params.generations),
        settings_(settings),
        trajectory_(trajectory),
        boxes_(task.params.startingSwitches),
        window_(settings.burnIn) {
    if (settings.switches != nullptr) schedule_ = SwitchSchedule(*settings.switches);
  }

  bool StopRequested() override {
    // The answer is remembered because RunTask asks for it through stopped() once RunGenerations
    // has returned.
    stopped_ = (settings_.interrupted != nullptr && settings_.interrupted()) ||
               (settings_.stop != nullptr && settings_.stop->load());
    return stopped_;
  }
  Switches CurrentSwitches(int32_t generation) override {
    // boxes_ lives as long as the host, so a change made to it in one generation still holds in
    // the next.
    schedule_.Apply(generation, boxes_);
    return boxes_;
  }
  void GenerationDone(const World& world, int32_t generation) override {
    // Measured once, so the window and the trajectory file report the same figures for a
    // generation.
    const PopulationPoint point = MeasurePopulation(world);
    window_.Add(generation, point);
    // Counted in every generation, burn-in included: unlike the means, the number of wars does not
    // follow the window.
    for (const Group& group : world) wars_ += group.won == 1 ? 1 : 0;
    if (trajectory_ != nullptr) trajectory_->Add(generation, world, point);
  }

  bool stopped() const { return stopped_; }
  const WindowStatistics& window() const { return window_; }

  // The statistics columns up to the number of wars, each followed by a comma.
  void AppendStatistics(std::string& row, const PopulationPoint& final) const {
    const auto mean = [&](WindowStat stat) {
      // Over no generations there is no mean: the field is left empty.
      AppendField(row, window_.Value(stat));
      row += ',';
    };
    const auto value = [&](double v) {
      AppendDouble(row, v);
      row += ',';
    };
    mean(WindowStat::MeanAltruistShare);
    mean(WindowStat::AltruistMajorityShare);
    // The final figures come from the world as the run left it, so they are filled in even where
    // an empty window leaves the means blank.
    value(final.altruistShare);
    for (size_t i = 0; i < kInstitutionCount; ++i) {
      mean(kMeanLevelStats[i]);
      value(final.meanLevel[i]);
    }
    AppendInt(row, wars_);
    row += ',';
  }

 private:
  int32_t rounds_;
  const TaskSettings& settings_;
  TaskTrajectory* trajectory_;
  SwitchSchedule schedule_;
  Switches boxes_;
  WindowStatistics window_;
  int64_t wars_ = 0;
  bool stopped_ = false;
};

}  // namespace

TaskOutcome RunTask(const SweepTask& task, const TaskSettings& settings) {
  TaskOutcome outcome;
  std::optional<TaskTrajectory> trajectory;
  if (!settings.trajectoryDir.empty()) {
    trajectory.emplace(settings.trajectoryDir, task.number, task.params.generations, settings.every, settings.perGroup);
    // Opened before the simulation, so a file that cannot be created fails the task at once and
    // not after a long run.
    if (!trajectory->open()) {
      outcome.writeFailed = true;
      return outcome;
    }
  }
  RandomStream rng = TaskStream(settings.kind, settings.seed, settings.spacing, task.number);
  // Taken before SetUpPopulation, so the count of draws includes those that built the population.
  const uint64_t start = rng.State();
  const std::string startText = StateText(rng);
  SummaryHost host(task, settings, trajectory ? &*trajectory : nullptr);
  World world = SetUpPopulation(task.params, rng);
  RunGenerations(world, task.params, rng, host);
  if (host.stopped()) {
    if (trajectory) trajectory->Discard();
    outcome.interrupted = true;
    return outcome;
  }
  outcome.draws = DrawsBetween(settings.kind, start, rng.State());
  outcome.row = TaskRowPrefix(task, settings.switchesColumn, settings.kind, startText);
  host.AppendStatistics(outcome.row, MeasurePopulation(world));
  // No comma at the end here: AppendWindowColumns puts one before each of its values.
  outcome.row += StateText(rng) + "," + std::to_string(outcome.draws);
  AppendWindowColumns(outcome.row, host.window());
  outcome.row += '\n';
  // The row is withdrawn when the trajectory cannot be completed, so no summary row stands for a
  // task whose file is absent.
  if (trajectory && !trajectory->Complete()) {
    outcome.writeFailed = true;
    outcome.row.clear();
  }
  return outcome;
}

}  // namespace vantorel::study

/*
 * Runs one task and turns it into a summary row. RunTask opens the trajectory if one is wanted,
 * sets up the population from the task's own stream and hands control to RunGenerations, which
 * calls back into SummaryHost for stop requests, switches and finished generations. The host
 * accumulates the figures from which the row is built at the end. It keeps references to the
 * settings and the trajectory, so both must outlive it.
 */
#include "SweepTaskRun.h"

#include <optional>

#include "PopulationSetup.h"
#include "RunLoop.h"
#include "StreamChoice.h"
#include "SummaryRow.h"
#include "TaskTrajectory.h"
#include "TrajectoryCsv.h"
#include "TaskStreams.h"
#include "StatisticsTally.h"

namespace vantorel::study {
namespace {

// Gathers the summary statistics as the generations pass; nothing per generation is kept.
class SummaryHost : public RunHost {
 public:
  SummaryHost(const SweepTask& task, const TaskSettings& settings, TaskTrajectory* trajectory)
      : settings_(settings),
        trajectory_(trajectory),
        switches_(task.params.startingSwitches),
        statistics_(Together(settings.own), GenerationRange{settings.burnIn, settings.windowEnd}) {
    if (settings.switchChanges != nullptr) schedule_ = SwitchSchedule(*settings.switchChanges);
  }

  bool StopRequested() override {
    // The answer is remembered, because RunTask asks for it after the loop to tell an abandoned
    // run from a full one.
    stopped_ = (settings_.interrupted != nullptr && settings_.interrupted()) ||
               (settings_.stop != nullptr && settings_.stop->load());
    return stopped_;
  }
  Switches CurrentSwitches(int32_t generation) override {
    // The switches carry over from one generation to the next, starting from the task's own, and
    // the schedule alters them in place.
    schedule_.Apply(generation, switches_);
    return switches_;
  }
  void GenerationDone(const World& world, int32_t generation) override {
    // Measured once and shared, so the statistics and the trajectory describe the same figures.
    const PopulationPoint point = MeasurePopulation(world);
    statistics_.Add(generation, point, Groups(world, generation));
    for (const Group& group : world) wars_ += group.won == 1 ? 1 : 0;
    if (trajectory_ != nullptr) trajectory_->Add(generation, world, point);
  }

  // The population as set up: the final figures of a run of no generations.
  void Begin(const World& world) { statistics_.Begin(world); }

  bool stopped() const { return stopped_; }
  const StatisticsTally& statistics() const { return statistics_; }
  int64_t wars() const { return wars_; }

 private:
  const TaskSettings& settings_;
  TaskTrajectory* trajectory_;
  SwitchSchedule schedule_;
  Switches switches_;
  // The groups' rows of the generation, measured only for statistics across groups.
  std::span<const GroupRow> Groups(const World& world, int32_t generation) {
    groups_.clear();
    if (!statistics_.NeedsGroups()) return groups_;
    for (size_t i = 0; i < world.size(); ++i) {
      groups_.push_back(MeasureGroup(0, generation, static_cast<int32_t>(i), world[i]));
    }
    return groups_;
  }
  // The built-in statistics, then the sweep's own.
  static std::vector<const Statistic*> Together(std::span<const Statistic> own) {
    std::vector<const Statistic*> list;
    for (const Statistic& s : Statistics()) list.push_back(&s);
    for (const Statistic& s : own) list.push_back(&s);
    return list;
  }

  StatisticsTally statistics_;
  std::vector<GroupRow> groups_;
  int64_t wars_ = 0;
  bool stopped_ = false;
};

}  // namespace

TaskOutcome RunTask(const SweepTask& task, const TaskSettings& settings) {
  TaskOutcome outcome;
  std::optional<TaskTrajectory> trajectory;
  if (!settings.trajectoryDir.empty()) {
    trajectory.emplace(settings.trajectoryDir, task.number, task.params.generations, settings.every, settings.perGroup,
                       settings.trajectoryCompression);
    // Opened before the simulation, so a trajectory that cannot be written costs no run.
    if (!trajectory->open()) {
      outcome.writeFailed = true;
      return outcome;
    }
  }
  RandomStream rng = TaskStream(settings.kind, settings.seed, settings.spacing, task.number);
  // Both forms of the starting state are taken before SetUpPopulation uses the stream, so the
  // draws counted below include the set-up as well as the generations.
  const uint64_t start = rng.State();
  const std::string startText = StateText(rng);
  SummaryHost host(task, settings, trajectory ? &*trajectory : nullptr);
  World world = SetUpPopulation(task.params, rng);
  host.Begin(world);
  RunGenerations(world, task.params, rng, host);
  if (host.stopped()) {
    // An abandoned task leaves neither a trajectory nor a row, so a resumed sweep runs it again
    // from its start.
    if (trajectory) trajectory->Discard();
    outcome.interrupted = true;
    return outcome;
  }
  outcome.draws = DrawsBetween(settings.kind, start, rng.State());
  outcome.row = TaskRowPrefix(task, settings.switchChangesColumn, settings.kind, startText) +
                TaskRowRest({host.statistics(), host.wars(), StateText(rng), outcome.draws});
  // The trajectory is completed before the row is returned, and a failure clears the row, so the
  // summary does not list a task whose trajectory is missing.
  if (trajectory && !trajectory->Complete()) {
    outcome.writeFailed = true;
    outcome.row.clear();
  }
  return outcome;
}

}  // namespace vantorel::study

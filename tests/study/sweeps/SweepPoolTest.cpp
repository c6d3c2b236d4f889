// The sweep's worker pool: every slot's task once, whatever the jobs; skipped slots; a
// stop from a handler or from the waiting thread ends every worker.
#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "SwitchTexts.h"
#include "ModelOptions.h"
#include "SweepGrid.h"
#include "SweepPool.h"

namespace vantorel::study {
namespace {

SweepGrid Grid(const std::string& generations, int64_t replicates) {
  std::vector<std::string> texts = DefaultModelTexts();
  texts[2] = generations;  // --generations
  SweepGrid grid;
  EXPECT_FALSE(SweepGrid::Build(texts, SwitchTexts({{Institution::Segmentation, "on,off"}}), replicates, grid));
  return grid;
}

// Runs the pool over the tasks 1 .. slots (0 where `skip` says), recording what it hands over.
struct Recorder {
  std::atomic<bool> stop{false};
  std::vector<int64_t> finished;
  std::vector<std::string> rows;
  std::vector<int64_t> waited;
  int64_t stopAfter = -1;  // `finished` says stop after this many tasks
  bool stopWhileWaiting = false;

  int64_t Run(const SweepGrid& grid, int32_t jobs, const std::vector<bool>& skip = {}) {
    TaskSettings settings;
    settings.kind = RandomStream::Kind::SplitMix64;
    settings.spacing = 1 << 20;
    settings.stop = &stop;
    PoolWork work;
    work.slots = grid.TaskCount();
    work.taskAt = [&](int64_t slot) -> int64_t { return !skip.empty() && skip[slot] ? 0 : slot + 1; };
    work.jobs = jobs;
    work.stop = &stop;
    work.tick = std::chrono::milliseconds(1);
    PoolHandlers handlers;
    handlers.run = [&](const SweepTask& task) { return RunTask(task, settings); };
    handlers.finished = [&](const SweepTask& task, const TaskOutcome& outcome) {
      finished.push_back(task.number);
      rows.push_back(outcome.row);
      return stopAfter < 0 || static_cast<int64_t>(finished.size()) < stopAfter;
    };
    handlers.waiting = [&](int64_t count) {
      waited.push_back(count);
      return !stopWhileWaiting;
    };
    return RunPool(grid, work, handlers);
  }
};

TEST(SweepPool, EveryTaskOnceWithTheSameRowsWhateverTheJobs) {
  const SweepGrid grid = Grid("30", 5);
  Recorder one;
  EXPECT_EQ(one.Run(grid, 1), 10);
  EXPECT_EQ(one.finished, (std::vector<int64_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10})) << "one job: in task order";
  for (const int32_t jobs : {2, 3, 16}) {
    Recorder many;
    EXPECT_EQ(many.Run(grid, jobs), 10);
    std::vector<std::string> rows = many.rows;
    std::vector<std::string> expected = one.rows;
    std::sort(rows.begin(), rows.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(rows, expected) << jobs << " jobs";
    EXPECT_EQ(many.waited.back(), 10) << "the last call of the waiting thread sees every task";
  }
}

TEST(SweepPool, SkippedSlotsRunNothing) {
  Recorder recorder;
  EXPECT_EQ(recorder.Run(Grid("5", 3), 2, {true, false, true, false, false, true}), 3);
  EXPECT_EQ(std::set<int64_t>(recorder.finished.begin(), recorder.finished.end()), (std::set<int64_t>{2, 4, 5}));
}

TEST(SweepPool, AFinishedHandlerThatSaysStopEndsThePool) {
  Recorder recorder;
  recorder.stopAfter = 2;
  const int64_t finished = recorder.Run(Grid("20", 10), 1);
  EXPECT_EQ(recorder.finished.size(), 2u);
  EXPECT_EQ(finished, 1) << "the task whose handler said stop is not counted";
  EXPECT_TRUE(recorder.stop.load());
}

TEST(SweepPool, TheWaitingThreadStopsTasksWithinAGeneration) {
  // Tasks far too long to finish: only the stop from the waiting thread ends them.
  Recorder recorder;
  recorder.stopWhileWaiting = true;
  EXPECT_EQ(recorder.Run(Grid("2000000000", 4), 2), 0);
  EXPECT_TRUE(recorder.finished.empty());
  EXPECT_TRUE(recorder.stop.load());
}

}  // namespace
}  // namespace vantorel::study

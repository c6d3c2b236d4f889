// `vantorel-cli sweep` through the real executable: rows, jobs, shards, resume, refusals.
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "CliProcess.h"
#include "Institution.h"
#include "NumberFormat.h"
#include "RegistryFixtures.h"

namespace vantorel::testing {
namespace {

using Args = std::vector<std::string>;

// `args` with `changes` applied: options already there take the new value, others are added
// (--case, which adds a case each time, always is).
Args With(Args args, const Args& changes) {
  for (size_t i = 0; i < changes.size(); ++i) {
    // These options take no value, so they are added alone and the loop moves on by one place
    // instead of two.
    if (changes[i] == "--resume" || changes[i] == "--dry-run" || changes[i] == "--per-group") {
      args.push_back(changes[i]);
      continue;
    }
    // Treating --case as not found sends it to the branch that adds, so that a second case does
    // not overwrite the first. Other options are replaced at their first occurrence.
    const auto at = changes[i] == "--case" ? args.end() : std::find(args.begin(), args.end(), changes[i]);
    if (at != args.end()) {
      // The element after the option is its value, so an option in `args` must have one.
      at[1] = changes[i + 1];
    } else {
      args.insert(args.end(), {changes[i], changes[i + 1]});
    }
    // Skips the value just used; together with the loop's own step this moves to the next option.
    // Each option in `changes` that takes a value must therefore be followed by it.
    ++i;
  }
  return args;
}

// A small world and short runs: a task takes milliseconds.
Args Sweep(const Args& changes) {
  // Two replicates for each point of the grid unless `changes` says otherwise: two war values, for
  // example, make four tasks.
  return With({"sweep", "--agents", "40", "--groups", "4", "--generations", "30", "--replicates", "2"}, changes);
}

std::string Header(const std::string& csv) { return Lines(csv).at(0); }

// The rows without the header, in task order.
std::vector<std::string> SortedRows(const std::string& csv) {
  std::vector<std::string> rows = Lines(csv);
  // Output without any line has no header to erase, and erasing from an empty vector is undefined.
  if (!rows.empty()) rows.erase(rows.begin());
  // Compares the task numbers as numbers, since as text "10" would come before "2".
  std::sort(rows.begin(), rows.end(), [](const std::string& a, const std::string& b) {
    return std::stoll(a.substr(0, a.find(','))) < std::stoll(b.substr(0, b.find(',')));
  });
  return rows;
}

TEST(SweepCommand, WritesOneRowPerTaskInTaskOrderWithOneJob) {
  const CliResult r = RunCli(Sweep({"--migration", "0,0.2", "--tax", "on,off", "--jobs", "1"}));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Header(r.out), SummaryHeaderLine());
  const auto lines = Lines(r.out);
  // Two migration values, two tax settings and two replicates.
  ASSERT_EQ(lines.size(), 1u + 8);
  for (size_t i = 1; i < lines.size(); ++i) {
    auto row = Named(lines[0], lines[i]);
    EXPECT_EQ(row["task"], std::to_string(i));
    // The replicate varies fastest, then tax, then migration, each in the order given: tasks 1 and
    // 2 have tax on, 3 and 4 off, and task 5 begins again with migration 0.2 and tax on.
    EXPECT_EQ(row["replicate"], i % 2 == 1 ? "1" : "2");
    EXPECT_EQ(row["migration"], i <= 4 ? "0" : "0.2");
    EXPECT_EQ(row["tax"], (i - 1) % 4 < 2 ? "on" : "off");
    EXPECT_EQ(row["rng"], "philox");
    // Task N has the stream numbered N under the seed, from its start.
    EXPECT_EQ(row["start_state"], "1:" + std::to_string(i) + ":0");
  }
  EXPECT_TRUE(r.err.empty()) << r.err;
}

TEST(SweepCommand, TheNumberOfJobsDoesNotChangeTheResults) {
  const Args grid{"--war", "0.25,1", "--segmentation", "on,off", "--replicates", "3"};
  const CliResult a = RunCli(With(Sweep(grid), {"--jobs", "1"}));
  const CliResult b = RunCli(With(Sweep(grid), {"--jobs", "2"}));
  ASSERT_EQ(b.exitCode, 0) << b.err;
  EXPECT_EQ(Header(a.out), Header(b.out));
  // Two jobs may finish tasks in another order, so the rows are sorted before they are compared.
  EXPECT_EQ(SortedRows(a.out), SortedRows(b.out));
  // The 2 * 2 * 3 tasks must be there, or two outputs without rows would also count as equal.
  EXPECT_EQ(SortedRows(a.out).size(), 12u);
}

// The mean of a column of `run` output, as the sweep forms it.
double ColumnMean(const std::vector<std::string>& lines, const std::string& column) {
  // The sum is kept in long double and narrowed to double once, after the division. `lines` needs
  // a row besides the header, or the division is 0 by 0.
  long double sum = 0;
  for (size_t i = 1; i < lines.size(); ++i) sum += std::stod(Named(lines[0], lines[i])[column]);
  return static_cast<double>(sum / static_cast<long double>(lines.size() - 1));
}

TEST(SweepCommand, ATaskIsTheRunFromItsStartingState) {
  for (const std::string rng : {"minstd", "splitmix64"}) {
    const std::string dir = ScratchPath("trajectories-" + rng);
    // The same model values and switches for the sweep and for the runs that repeat its tasks.
    const Args model = {"--agents", "60",    "--groups", "5",        "--generations", "40",       "--initial-altruists",
                        "0.5",      "--war", "1",        "--switch", "10:seg=on",     "--switch", "25:tax=on,seg=off",
                        "--rng",    rng};
    Args sweepArgs = {"sweep", "--tax", "on,off", "--replicates", "2", "--seed", "777", "--trajectories", dir};
    // Joined without With, which would let the second --switch take the place of the first.
    sweepArgs.insert(sweepArgs.end(), model.begin(), model.end());
    const CliResult sweep = RunCli(sweepArgs);
    ASSERT_EQ(sweep.exitCode, 0) << sweep.err;
    const auto lines = Lines(sweep.out);
    ASSERT_EQ(lines.size(), 5u);
    for (size_t i = 1; i < lines.size(); ++i) {
      auto task = Named(lines[0], lines[i]);
      // The changes within a switch are listed in a fixed order, so "tax=on,seg=off" comes back as
      // "seg=off;tax=on". The semicolon keeps the cell free of commas, which separate the columns.
      EXPECT_EQ(task["switches"], "10:seg=on 25:seg=off;tax=on");
      EXPECT_EQ(task["rng"], rng);
      // The starting state from the task's row replaces the seed, and tax is the one model value
      // that differs between tasks.
      Args runArgs = {"run", "--tax", task["tax"], "--stream-state", task["start_state"]};
      runArgs.insert(runArgs.end(), model.begin(), model.end());
      const CliResult run = RunCli(runArgs);
      ASSERT_EQ(run.exitCode, 0) << run.err;
      // The trajectory must be byte for byte what the run prints.
      EXPECT_EQ(ReadFile(dir + "/task-" + task["task"] + ".csv"), run.out) << rng << " task " << task["task"];
      // The newline at the end makes the whole state match, not just its first characters.
      EXPECT_NE(run.err.find("stream-state " + task["final_state"] + "\n"), std::string::npos) << run.err;

      const auto rows = Lines(run.out);
      auto last = Named(rows.front(), rows.back());
      EXPECT_EQ(task["final_altruist_share"], last["altruist_share"]);
      EXPECT_NEAR(std::stod(task["mean_altruist_share"]), ColumnMean(rows, "altruist_share"), 1e-15);
      // For each institution the final level is compared as text with the last row, and the mean
      // with one formed from the run's rows. The mean gets a small tolerance because it is formed
      // again from printed values.
      for (const InstitutionInfo& info : kInstitutionInfo) {
        EXPECT_EQ(task[std::string("final_") + info.levelName], last[info.meanLevelName]) << info.name;
        EXPECT_NEAR(std::stod(task[std::string("mean_") + info.levelName]), ColumnMean(rows, info.meanLevelName), 1e-15)
            << info.name;
      }
      int majority = 0;
      for (size_t g = 1; g < rows.size(); ++g)
        majority += std::stod(Named(rows[0], rows[g])["altruist_share"]) > 0.5 ? 1 : 0;
      // Exactly half does not count as a majority, as the test above is for more than 0.5. The
      // share is over the 40 generations, numbered 0 to 39.
      EXPECT_EQ(std::stod(task["altruist_majority_share"]), majority / 40.0);
      // Every group is drawn in every generation; the odd group out sits each war out.
      EXPECT_EQ(task["wars"], std::to_string(40 * 2));
    }
  }
}

// A task's window statistics from the rows of its trajectory, generations `burnIn` on.
struct Window {
  long double sum = 0;
  // `n` counts the generations in the window, `majority` those with a share above 0.5 and
  // `episodes` the times a majority begins. `first` is the first generation with a majority, or -1
  // if there was none.
  int n = 0, majority = 0, episodes = 0, first = -1;
};

// Takes the rows with their header. For the shares 0.4, 0.6, 0.7, 0.5 and 0.8 with burnIn 0, the
// majority count is 3, the episodes are 2 (generations 1 and 4) and first is 1. With burnIn 2, n
// is 3, the majority count 2 and the episodes 1, while first is still 1.
Window FromRows(const std::vector<std::string>& rows, int burnIn) {
  Window w;
  double previous = 0;
  for (size_t i = 1; i < rows.size(); ++i) {
    const auto f = Fields(rows[i]);
    const int generation = std::stoi(f[1]);
    const double share = std::stod(f[2]);
    // Outside the window test on purpose: the first majority is looked for from the start of the
    // run, burn-in included.
    if (share > 0.5 && w.first < 0) w.first = generation;
    if (generation >= burnIn) {
      w.sum += share;
      ++w.n;
      w.majority += share > 0.5 ? 1 : 0;
      // An episode counts where it begins. A majority that began during the burn-in and goes on
      // into the window adds none.
      w.episodes += share > 0.5 && (generation == 0 || previous <= 0.5) ? 1 : 0;
    }
    // Kept up to date during the burn-in too, so that the first generation of the window is
    // compared with the one before it.
    previous = share;
  }
  return w;
}

TEST(SweepCommand, BurnInWindowsTheStatisticsAndPerGroupTrajectoriesAreRunsRows) {
  const std::string dir = ScratchPath("window-trajectories");
  const Args grid{"sweep", "--agents",   "40",   "--groups",     "4", "--generations", "60", "--initial-altruists",
                  "0.5",   "--mutation", "0.05", "--replicates", "4", "--burn-in",     "20", "--jobs",
                  "1"};
  const CliResult sweep = RunCli(With(grid, {"--trajectories", dir}));
  ASSERT_EQ(sweep.exitCode, 0) << sweep.err;
  const auto lines = Lines(sweep.out);
  ASSERT_EQ(lines.size(), 5u);
  for (size_t i = 1; i < lines.size(); ++i) {
    auto task = Named(lines[0], lines[i]);
    const Window w = FromRows(Lines(ReadFile(dir + "/task-" + task["task"] + ".csv")), 20);
    // Generations 20 to 59.
    ASSERT_EQ(w.n, 40);
    // Compared as text, so the mean must agree to the last printed digit.
    EXPECT_EQ(task["mean_altruist_share"], FormatDouble(static_cast<double>(w.sum / 40))) << i;
    EXPECT_EQ(std::stod(task["altruist_majority_share"]), w.majority / 40.0);
    // An empty cell, not -1 or 0, stands for a run without a majority.
    EXPECT_EQ(task["first_majority_generation"], w.first < 0 ? "" : std::to_string(w.first));
    EXPECT_EQ(task["altruist_episodes"], std::to_string(w.episodes));
    EXPECT_FALSE(task["sd_altruist_share"].empty());
  }

  const std::string groups = ScratchPath("per-group-trajectories");
  const CliResult perGroup = RunCli(With(grid, {"--per-group", "--trajectories", groups}));
  ASSERT_EQ(perGroup.exitCode, 0) << perGroup.err;
  auto task = Named(lines[0], Lines(perGroup.out).at(2));
  // No burn-in is passed on: it limits the statistics, while the trajectory holds the rows of the
  // whole run.
  const CliResult run =
      RunCli({"run", "--agents", "40", "--groups", "4", "--generations", "60", "--initial-altruists", "0.5",
              "--mutation", "0.05", "--per-group", "--rng", task["rng"], "--stream-state", task["start_state"]});
  EXPECT_EQ(ReadFile(groups + "/task-2.csv"), run.out);
  // The summary has no rows for groups, so --per-group without --trajectories has nothing to act
  // on and is refused.
  const CliResult alone = RunCli(Sweep({"--per-group"}));
  EXPECT_EQ(alone.exitCode, 2);
  EXPECT_NE(alone.err.find("--trajectories"), std::string::npos) << alone.err;
}

// A window with an end leaves the generations after it out; it is part of the experiment.
TEST(SweepCommand, AWindowEndsTheStatisticsWhereItSays) {
  const std::string dir = ScratchPath("window-end-trajectories");
  const std::string out = ScratchPath("window-end.csv");
  const Args grid{"sweep", "--agents",   "40",   "--groups",     "4", "--generations", "60",    "--initial-altruists",
                  "0.5",   "--mutation", "0.05", "--replicates", "2", "--window",      "20:44", "--jobs",
                  "1"};
  const CliResult sweep = RunCli(With(grid, {"--trajectories", dir, "--output", out}));
  ASSERT_EQ(sweep.exitCode, 0) << sweep.err;
  const auto lines = Lines(ReadFile(out));
  ASSERT_EQ(lines.size(), 3u);
  for (size_t i = 1; i < lines.size(); ++i) {
    auto task = Named(lines[0], lines[i]);
    std::vector<std::string> rows;  // the header and generations up to 44
    for (const std::string& row : Lines(ReadFile(dir + "/task-" + task["task"] + ".csv"))) {
      // The first line is let through before stoi is reached, since the header has no number in
      // that column.
      if (rows.empty() || std::stoi(Fields(row)[1]) <= 44) rows.push_back(row);
    }
    const Window w = FromRows(rows, 20);
    // Both ends belong to the window: 20 to 44 are 25 generations.
    ASSERT_EQ(w.n, 25);
    EXPECT_EQ(task["mean_altruist_share"], FormatDouble(static_cast<double>(w.sum / 25))) << i;
    EXPECT_EQ(task["altruist_episodes"], std::to_string(w.episodes));
  }
  // The window must also stand in the record beside the output.
  EXPECT_NE(ReadFile(out + ".toml").find("window = \"20:44\""), std::string::npos) << ReadFile(out + ".toml");
}

TEST(SweepCommand, NoGenerationsLeaveTheMeansEmpty) {
  const CliResult r = RunCli(Sweep({"--generations", "0", "--replicates", "1"}));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  auto task = Named(Header(r.out), Lines(r.out).at(1));
  EXPECT_EQ(task["mean_altruist_share"], "");
  EXPECT_EQ(task["altruist_majority_share"], "");
  // The population exists after the set-up even if no generation runs, so the final share is a
  // number while the means, with nothing to average, are empty.
  EXPECT_EQ(task["final_altruist_share"], "0");
  EXPECT_EQ(task["wars"], "0");
  EXPECT_NE(task["draws"], "0");  // the set-up draws
}

TEST(SweepCommand, ShardsTogetherGiveTheWholeSweep) {
  const Args grid{"--mutation", "0.001,0.01", "--tax", "on,off", "--replicates", "3"};  // 12 tasks
  const CliResult whole = RunCli(Sweep(grid));
  ASSERT_EQ(whole.exitCode, 0) << whole.err;
  std::vector<std::string> merged;
  // The 12 tasks are dealt out in turn: shard 1 of 5 gets tasks 1, 6 and 11, shard 3 gets 3 and 8.
  for (const std::string k : {"1", "2", "3", "4", "5"}) {
    const CliResult shard = RunCli(With(Sweep(grid), {"--shard", k + "/5"}));
    ASSERT_EQ(shard.exitCode, 0) << shard.err;
    EXPECT_EQ(Header(shard.out), Header(whole.out));
    for (const std::string& row : SortedRows(shard.out)) {
      // stoi stops at the first comma, so it reads the task number from the whole row.
      EXPECT_EQ((std::stoi(row) - 1) % 5 + 1, std::stoi(k)) << row;
      merged.push_back(row);
    }
  }
  std::sort(merged.begin(), merged.end(),
            [](const std::string& a, const std::string& b) { return std::stoi(a) < std::stoi(b); });
  // Sorted by task, the shards must give each row of the whole sweep once, with nothing missing or
  // doubled.
  EXPECT_EQ(merged, SortedRows(whole.out));
}

// Binary mode keeps line ends as they are, which matters for files cut at a given byte. The stream
// is closed at the end of the statement, before the path is returned.
std::string WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

TEST(SweepCommand, ResumeCompletesACutOutputToTheUninterruptedResult) {
  const Args grid{"--war", "0.1,0.5", "--replicates", "4", "--jobs", "2"};
  const std::string full = ScratchPath("resume-full.csv");
  Args args = Sweep(grid);
  // The output path has to be the last argument, because args.back() is used below to exchange it
  // before --resume is added.
  args.insert(args.end(), {"--output", full});
  ASSERT_EQ(RunCli(args).exitCode, 0);
  const std::string complete = ReadFile(full);
  const std::string header = Lines(complete)[0] + "\n";

  const std::string cut = ScratchPath("resume-cut.csv");
  args.back() = cut;
  args.push_back("--resume");
  // Cut inside a row, right after a row, inside the header, and no file at all.
  for (const size_t keep :
       {complete.size() / 2, complete.find('\n', complete.size() / 3) + 1, size_t{10}, std::string::npos}) {
    // The round before left a finished file and its record here; both must go, or the case without
    // a file would find them.
    std::filesystem::remove(cut);
    std::filesystem::remove(cut + ".toml");
    // npos stands for no file at all, in which case --resume has to run the whole sweep.
    if (keep != std::string::npos) {
      WriteFile(cut, complete.substr(0, keep));
      WriteFile(cut + ".toml", ReadFile(full + ".toml"));  // the record of the same experiment
    }
    const CliResult resumed = RunCli(args);
    ASSERT_EQ(resumed.exitCode, 0) << resumed.err;
    const std::string text = ReadFile(cut);
    EXPECT_EQ(Header(text) + "\n", header);
    // The rows are compared sorted, so this test asks for the right rows and leaves their order to
    // the next one.
    EXPECT_EQ(SortedRows(text), SortedRows(complete)) << "cut at " << keep;
  }
  // A complete file is left as it is.
  const CliResult again = RunCli(args);
  EXPECT_EQ(again.exitCode, 0);
  // Two war values and four replicates make 8 tasks, and the last round of the loop left all of
  // them done.
  EXPECT_NE(again.err.find("8 of 8 tasks"), std::string::npos) << again.err;
}

// Rows are appended as tasks finish; the finished file is in task order, so that reruns
// with other --jobs, or resumed after an interruption, are the same bytes.
TEST(SweepCommand, TheFinishedFileIsInTaskOrderWhateverJobsOrResumption) {
  const Args grid{"--war", "0.1,0.5", "--migration", "0,0.3", "--replicates", "3"};
  const auto sweep = [&](const std::string& path, const std::string& jobs, const Args& more = {}) {
    Args args = With(Sweep(grid), {"--jobs", jobs, "--output", path});
    args.insert(args.end(), more.begin(), more.end());
    const CliResult r = RunCli(args);
    // Not an ASSERT, which returns without a value and cannot be used in a lambda that returns the
    // text.
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return ReadFile(path);
  };
  const std::string one = sweep(ScratchPath("order-1.csv"), "1");
  EXPECT_EQ(Lines(one).size(), 1u + 12);
  EXPECT_EQ(sweep(ScratchPath("order-2.csv"), "2"), one);

  // Interrupted after some tasks that finished out of order: the resumed file is sorted.
  const std::string resumed = ScratchPath("order-resumed.csv");
  const auto lines = Lines(one);
  // Tasks 7, 2 and 5 in that order, as jobs could have finished them. The other nine are left to
  // run.
  WriteFile(resumed, lines[0] + "\n" + lines[7] + "\n" + lines[2] + "\n" + lines[5] + "\n");
  WriteFile(resumed + ".toml", ReadFile(ScratchPath("order-1.csv") + ".toml"));
  EXPECT_EQ(sweep(resumed, "2", {"--resume"}), one);

  // A rerun from the record, with another number of jobs: cmp-equal.
  const std::string again = ScratchPath("order-again.csv");
  // No model options are given, so the record alone must bring back the grid. --output and --jobs
  // on the command line take the place of what it may hold.
  const CliResult rerun =
      RunCli({"sweep", "--config", ScratchPath("order-1.csv") + ".toml", "--output", again, "--jobs", "2"});
  ASSERT_EQ(rerun.exitCode, 0) << rerun.err;
  EXPECT_EQ(ReadFile(again), one);
}

TEST(SweepCommand, ResumeRefusesAFileOfAnotherSweep) {
  const std::string base = ScratchPath("resume-base.csv");
  Args args = Sweep({"--war", "0.1,0.5", "--jobs", "1", "--output", base});
  ASSERT_EQ(RunCli(args).exitCode, 0);
  const std::string text = ReadFile(base);
  const auto lines = Lines(text);

  struct Case {
    std::string name;
    std::string contents;
    Args changes;  // to the sweep's arguments
    std::string mentions;
  };
  const std::string another = "holds the results of another experiment";
  const std::vector<Case> cases = {
      {"other parameters", text, {"--war", "0.1,0.6"}, another},
      {"other seed", text, {"--seed", "2"}, another},
      {"other generator", text, {"--rng", "splitmix64"}, another},
      {"a switch added", text, {"--switch", "5:tax=on"}, another},
      {"a statistic added", text, {"--statistic", "max(altruist_share)"}, another},
      {"fewer tasks", text, {"--war", "0.1"}, another},
      {"no record", text, {}, "has no readable record"},
      {"another shard", text, {"--shard", "1/2"}, "task 2 belongs to another shard than 1/2"},
      {"a run's output", PopulationFile({{{"run", "1"}}}), {}, "line 1: not the header"},
      {"a task twice", text + lines[2] + "\n", {}, "line 6: task 2 appears twice"},
      {"a row cut in the middle",
       lines[0] + "\n" + lines[1].substr(0, 20) + "\n" + lines[2] + "\n",
       {},
       "line 2: task 1 does not match"},
  };
  const std::string path = ScratchPath("resume-other.csv");
  for (const Case& c : cases) {
    WriteFile(path, c.contents);
    if (c.name == "no record") {
      std::filesystem::remove(path + ".toml");
    } else {
      // The record of the unchanged sweep, written anew for each case because the case without a
      // record removes it.
      WriteFile(path + ".toml", ReadFile(base + ".toml"));
    }
    const CliResult r =
        RunCli(With(Sweep({"--war", "0.1,0.5", "--jobs", "1", "--output", path, "--resume"}), c.changes));
    EXPECT_EQ(r.exitCode, 2) << c.name;
    EXPECT_EQ(Lines(r.err).size(), 1u) << r.err;
    EXPECT_NE(r.err.find(c.mentions), std::string::npos) << c.name << ": " << r.err;
    // A refused file must keep its contents, as they may be the results of another sweep.
    EXPECT_EQ(ReadFile(path), c.contents) << c.name;
  }
}

TEST(SweepCommand, BadGridsAreRefusedBeforeAnythingRuns) {
  struct Case {
    Args args;
    std::string mentions;
  };
  // Ranges are written FROM:TO:STEP, so "0:0.3:0" has no step, "0.3:0:0.05" runs backwards,
  // "0:0.3" lacks a part and "0:1:1e-9" would give a billion values. A list or range fails as a
  // whole if one value is bad, as with war 1.5. A burn-in or window has to fit the shortest run of
  // the grid: with 100 and 20 generations, a burn-in of 25 is refused.
  const std::vector<Case> cases = {
      {{"--migration", ""}, "--migration"},
      {{"--migration", "0,,0.2"}, "--migration"},
      {{"--migration", "0:0.3:0"}, "--migration"},
      {{"--migration", "0.3:0:0.05"}, "--migration"},
      {{"--migration", "0:0.3"}, "--migration"},
      {{"--war", "0,0.5,1.5"}, "--war 1.5"},
      {{"--cost", "1:12:1"}, "--baseline 10"},  // the baseline must exceed every cost
      {{"--agents", "40:400:40", "--groups", "10,11"}, "--agents"},
      {{"--agents", "100:200:0.5"}, "--agents"},
      {{"--generations", "10,2.5"}, "--generations"},
      {{"--tax", "on,maybe"}, "--tax"},
      {{"--segmentation", ""}, "--segmentation"},
      {{"--replicates", "0"}, "--replicates"},
      {{"--mutation", "0:1:1e-9"}, "--mutation"},
      {{"--switch", "x:seg=on"}, "--switch"},
      {{"--rng", "minstd", "--seed", "0"}, "--seed"},
      {{"--rng", "philox", "--stream-spacing", "100"}, "--stream-spacing"},
      {{"--rng", "splitmix64", "--seed", "-1"}, "--seed"},
      {{"--stream-spacing", "0"}, "--stream-spacing"},
      {{"--stream-spacing", "2147483647"}, "--stream-spacing"},
      {{"--jobs", "0"}, "--jobs"},
      {{"--shard", "3/2"}, "--shard"},
      {{"--shard", "0/2"}, "--shard"},
      {{"--shard", "1"}, "--shard"},
      {{"--every", "0"}, "--every"},
      {{"--burn-in", "30"}, "--burn-in 30"},  // generations 0 to 29
      {{"--generations", "100,20", "--burn-in", "25"}, "--burn-in 25"},
      {{"--window", "10:30"}, "--window 10:30: TO lies beyond"},  // generations 0 to 29
      {{"--generations", "100,20", "--window", "5:20"}, "--window 5:20"},
      {{"--window", "20:10"}, "FROM must come before TO"},
      {{"--window", "10"}, "FROM:TO"},
      {{"--window", "5:20", "--burn-in", "5"}, "give one"},
      {{"--burn-in", "-1"}, "--burn-in"},
      // A case's generations count, not the --generations that it overrides.
      {{"--case", "generations=100", "--burn-in", "200"}, "--burn-in 200"},
      {{"--case", "generations=20", "--burn-in", "25"}, "--burn-in 25"},
      {{"--case", "generations=100", "--case", "generations=20", "--burn-in", "25"}, "--burn-in 25"},
  };
  const std::string output = ScratchPath("refused.csv");
  const std::string dir = ScratchPath("refused-trajectories");
  for (const Case& c : cases) {
    std::filesystem::remove(output);
    const CliResult r = RunCli(With(Sweep({"--output", output, "--trajectories", dir}), c.args));
    EXPECT_EQ(r.exitCode, 2) << c.args[0] << " " << c.args[1];
    EXPECT_EQ(Lines(r.err).size(), 1u) << r.err;
    EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(output)) << c.args[0];
    // Neither the output nor the folder for the trajectories may be created before the whole grid
    // has been checked.
    EXPECT_FALSE(std::filesystem::exists(dir)) << c.args[0];
  }
  // Without --output there is no file to resume.
  const CliResult noFile = RunCli(Sweep({"--resume"}));
  EXPECT_EQ(noFile.exitCode, 2);
  EXPECT_NE(noFile.err.find("--resume"), std::string::npos);
}

TEST(SweepCommand, DryRunCountsTheTasksLeft) {
  // Both ends count: 0, 0.25, 0.5, 0.75 and 1 are five values, times two replicates.
  EXPECT_EQ(RunCli(Sweep({"--war", "0:1:0.25", "--dry-run"})).out, "10\n");
  // Of the ten tasks, shard 3 of 4 has tasks 3 and 7.
  EXPECT_EQ(RunCli(Sweep({"--war", "0:1:0.25", "--shard", "3/4", "--dry-run"})).out, "2\n");
  // Every task runs the case's 100 generations, none the 30 of --generations.
  EXPECT_EQ(RunCli(Sweep({"--case", "generations=100", "--burn-in", "50", "--dry-run"})).out, "2\n");
  const std::string path = ScratchPath("dry-run.csv");
  ASSERT_EQ(RunCli(Sweep({"--replicates", "3", "--output", path})).exitCode, 0);
  const std::string before = ReadFile(path);
  // Five bytes less leave the last row incomplete, so its task counts as not done.
  WriteFile(path, before.substr(0, before.size() - 5));
  EXPECT_EQ(RunCli(Sweep({"--replicates", "3", "--output", path, "--resume", "--dry-run"})).out, "1\n");
  // A resumed sweep would drop the broken row; a dry run must leave the file alone.
  EXPECT_EQ(ReadFile(path), before.substr(0, before.size() - 5));
}

TEST(SweepCommand, WarnsWhenStreamsOverlap) {
  struct Case {
    Args args;
    std::string warning;  // empty: none
    std::string advice;   // how the warning line ends: what to change
  };
  // minstd repeats after 2^31 - 2 draws and 134217728 is 2^27, so 15 tasks fit while 16 would need
  // 2^31. splitmix64 repeats after 2^64, which three streams 2^63 apart exceed. With a spacing of
  // 100 the period is large enough, but each task draws more than 100 numbers and runs into the
  // next stream; that can be told only from the draws taken.
  const std::vector<Case> cases = {
      {{"--replicates", "1000"}, "", ""},  // philox, the default: no stream can overlap another
      {{"--replicates", "15", "--rng", "minstd"}, "", ""},
      {{"--replicates", "16", "--rng", "minstd"},
       "16 tasks spaced 134217728 draws apart need more than the period of minstd",
       "use --rng philox or fewer tasks (or a smaller --stream-spacing if runs are short)"},
      {{"--replicates", "16", "--rng", "splitmix64"}, "", ""},
      // Already the roomiest spaced generator: only what the sweep itself can change.
      {{"--replicates", "3", "--rng", "splitmix64", "--stream-spacing", "9223372036854775808"},
       "3 tasks spaced 9223372036854775808 draws apart need more than the period of splitmix64",
       "use --rng philox or fewer tasks (or a smaller --stream-spacing if runs are short)"},
      {{"--replicates", "2", "--stream-spacing", "100", "--rng", "minstd"},
       "2 tasks took more draws than the stream spacing",
       "use --rng philox or a larger --stream-spacing (or fewer tasks if they then no longer fit)"},
      {{"--replicates", "2", "--stream-spacing", "100", "--rng", "splitmix64"},
       "2 tasks took more draws than the stream spacing",
       "use --rng philox or a larger --stream-spacing (or fewer tasks if they then no longer fit)"},
  };
  for (const Case& c : cases) {
    // Two generations keep 1000 replicates quick. An overlap is a warning and not an error, so the
    // exit code stays 0.
    const CliResult r = RunCli(With(Sweep(c.args), {"--generations", "2"}));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    if (c.warning.empty()) {
      EXPECT_EQ(r.err, "") << c.args[1];
    } else {
      EXPECT_NE(r.err.find("warning: " + c.warning), std::string::npos) << r.err;
      EXPECT_NE(r.err.find("; " + c.advice + "\n"), std::string::npos) << r.err;
    }
  }
}

TEST(SweepCommand, InterruptLeavesCompleteRowsAndTrajectoriesThatResumeCompletes) {
  const Args grid{"--agents", "100", "--groups", "5", "--generations", "3000", "--replicates", "40", "--jobs", "2"};
  // The uninterrupted result, for comparison at the end. It is printed in the order of completion
  // with two jobs, so it is sorted there.
  const std::string expected = RunCli(Sweep(grid)).out;

  const std::string out = ScratchPath("sweep-interrupted.csv");
  const std::string dir = ScratchPath("sweep-interrupted");
  Args args = Sweep(grid);
  args.insert(args.end(), {"--output", out, "--trajectories", dir});
  const std::string err = ScratchPath("sweep-interrupted.err");
  const int pid = StartCli(args, ScratchPath("sweep-stdout"), err);
  // kill with -1 or 0 would reach processes other than the child.
  ASSERT_GT(pid, 0);
  // Wait for the first rows, then interrupt while tasks are in progress.
  for (int wait = 0; wait < 12000 && Lines(ReadFile(out)).size() < 3; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  kill(pid, SIGINT);
  ASSERT_EQ(WaitCli(pid), 130) << ReadFile(err);
  EXPECT_NE(ReadFile(err).find("--resume runs the rest"), std::string::npos) << ReadFile(err);

  const std::string text = ReadFile(out);
  ASSERT_EQ(text.back(), '\n');
  const auto rows = SortedRows(text);
  // If all 40 rows were there, the signal would have come too late and the test would show nothing
  // about an interrupt.
  ASSERT_LT(rows.size(), 40u);
  std::set<std::string> withRows;
  for (const std::string& row : rows) {
    ASSERT_EQ(Fields(row).size(), Fields(Header(text)).size()) << row;
    // The name of the trajectory file that belongs to this row.
    withRows.insert("task-" + row.substr(0, row.find(',')) + ".csv");
  }
  // A trajectory file exists exactly for each task with a row; none is left half written.
  std::set<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) files.insert(entry.path().filename().string());
  // Takes the record out of the set, so that the comparison below is between trajectories alone; a
  // result of 1 means it was there.
  EXPECT_EQ(files.erase("experiment.toml"), 1u);  // the folder's record
  EXPECT_EQ(files, withRows);

  args.push_back("--resume");
  ASSERT_EQ(RunCli(args).exitCode, 0);
  EXPECT_EQ(SortedRows(ReadFile(out)), SortedRows(expected));
  // The 40 trajectories and the record, so resuming left no temporary file behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 41);
}

}  // namespace
}  // namespace vantorel::testing

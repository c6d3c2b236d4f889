// The runner's command line and output, through the real executable.
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "CliProcess.h"
#include "PopulationSetup.h"
#include "RegistryFixtures.h"

namespace vantorel::testing {
namespace {

using Args = std::vector<std::string>;

// Takes what follows the last "stream-state " in the text, so an earlier mention does not count:
// "stream-state 42" and a newline give "42". The 13 is the length of the searched words with their
// space. Without the words the result is empty; without a closing newline it is the rest of the
// text, since substr cuts an overlong length.
std::string ReportedStreamState(const std::string& err) {
  const size_t at = err.rfind("stream-state ");
  if (at == std::string::npos) return {};
  const size_t end = err.find('\n', at);
  return err.substr(at + 13, end - at - 13);
}

// Rows without their first (run) column, to compare runs numbered differently.
std::vector<std::string> WithoutRunColumn(const std::string& out) {
  std::vector<std::string> rows;
  const auto lines = Lines(out);
  // Starts at 1 to leave out the header. The cut is made at the first comma and keeps it, so
  // "1,0,0.5" becomes ",0,0.5", and a caller that wants fields must drop that comma first. A line
  // without a comma would make substr throw.
  for (size_t i = 1; i < lines.size(); ++i) rows.push_back(lines[i].substr(lines[i].find(',')));
  return rows;
}

TEST(RunCommand, PopulationRowsHaveTheHeaderAndOneRowPerGeneration) {
  const CliResult r = RunCli({"run", "--generations", "4"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto lines = Lines(r.out);
  // The header and four rows. A mismatch ends the test here, before the loop could index past the
  // end.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], HeaderLine(PopulationColumns()));
  for (int g = 0; g < 4; ++g) {
    const auto f = Fields(lines[static_cast<size_t>(g) + 1]);
    ASSERT_EQ(f.size(), PopulationColumns().size());
    // Runs are numbered from 1 but generations from 0, so generation g stands on line g + 1.
    EXPECT_EQ(f[ColumnIndex(PopulationColumns(), "run")], "1");
    EXPECT_EQ(f[ColumnIndex(PopulationColumns(), "generation")], std::to_string(g));
  }
  EXPECT_EQ(ReportedStreamState(r.err).empty(), false);
}

TEST(RunCommand, PerGroupRowsAgreeWithPopulationRows) {
  const Args common{"run", "--generations",       "6",   "--agents",       "300", "--groups", "10", "--war",
                    "1",   "--initial-altruists", "0.5", "--segmentation", "on",  "--tax",    "on"};
  Args perGroupArgs = common;
  perGroupArgs.push_back("--per-group");
  // The two commands differ in --per-group alone and start from the same default state, so they
  // describe the same world.
  const CliResult population = RunCli(common);
  const CliResult perGroup = RunCli(perGroupArgs);
  ASSERT_EQ(perGroup.exitCode, 0) << perGroup.err;
  const auto groupLines = Lines(perGroup.out);
  EXPECT_EQ(groupLines[0], HeaderLine(PerGroupColumns()));
  ASSERT_EQ(groupLines.size(), 1u + 6 * 10);
  const auto populationLines = Lines(population.out);
  const auto group = [](std::string_view name) { return ColumnIndex(PerGroupColumns(), name); };
  const auto whole = [](std::string_view name) { return ColumnIndex(PopulationColumns(), name); };
  for (int g = 0; g < 6; ++g) {
    long members = 0, altruists = 0;
    double segSum = 0.0;
    for (int i = 0; i < 10; ++i) {
      const auto f = Fields(groupLines[1 + static_cast<size_t>(g * 10 + i)]);
      ASSERT_EQ(f.size(), Fields(groupLines[0]).size());
      EXPECT_EQ(f[group("generation")], std::to_string(g));
      EXPECT_EQ(f[group("group")], std::to_string(i));
      members += std::stol(f[group("size")]);
      altruists += std::stol(f[group("altruists")]);
      // Added in group order, as the order of floating-point additions can change the last bit and
      // the mean is compared exactly below.
      segSum += std::stod(f[group("seg_level")]);
    }
    EXPECT_EQ(members, 300);
    const auto p = Fields(populationLines[1 + static_cast<size_t>(g)]);
    // An exact comparison: the printed share must parse back to the very double that this division
    // gives.
    EXPECT_EQ(std::stod(p[whole("altruist_share")]), static_cast<double>(altruists) / static_cast<double>(members));
    EXPECT_EQ(std::stod(p[whole("mean_seg_level")]), segSum / 10);
  }
}

TEST(RunCommand, SameArgumentsGiveByteIdenticalOutput) {
  const Args args{"run", "--generations", "50", "--segmentation", "on", "--tax", "on", "--war", "0.5"};
  const CliResult first = RunCli(args);
  const CliResult second = RunCli(args);
  ASSERT_EQ(first.exitCode, 0);
  EXPECT_EQ(first.out, second.out);
  // stderr carries the stream state at the end of the run, so the final state must repeat as well.
  EXPECT_EQ(first.err, second.err);
}

TEST(RunCommand, ConsecutiveRunsContinueTheStream) {
  const CliResult both = RunCli({"run", "--generations", "20", "--runs", "2", "--tax", "on"});
  const CliResult first = RunCli({"run", "--generations", "20", "--tax", "on"});
  // Started from the state in which the first run ended, so its rows must be those of run 2 in the
  // two-run command. It numbers itself run 1, which is why the run column is left out of the
  // comparison.
  const CliResult second =
      RunCli({"run", "--generations", "20", "--tax", "on", "--stream-state", ReportedStreamState(first.err)});
  ASSERT_EQ(both.exitCode, 0);
  const auto bothRows = WithoutRunColumn(both.out);
  auto expected = WithoutRunColumn(first.out);
  const auto secondRows = WithoutRunColumn(second.out);
  expected.insert(expected.end(), secondRows.begin(), secondRows.end());
  EXPECT_EQ(bothRows, expected);
  EXPECT_EQ(Lines(both.out)[21].substr(0, 2), "2,");
  EXPECT_EQ(ReportedStreamState(both.err), ReportedStreamState(second.err));
}

TEST(RunCommand, SwitchTakesEffectFromItsGenerationOn) {
  const CliResult plain = RunCli({"run", "--generations", "30"});
  const CliResult switched = RunCli({"run", "--generations", "30", "--switch", "10:seg=on,tax=on"});
  ASSERT_EQ(switched.exitCode, 0) << switched.err;
  const auto a = Lines(plain.out);
  const auto b = Lines(switched.out);
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i <= 10; ++i) EXPECT_EQ(a[i], b[i]) << "generation " << i - 1;
  // Without this check, a switch that is ignored would pass too.
  EXPECT_NE(a, b);

  // A switch at generation 0 is the same as starting with them switched on.
  EXPECT_EQ(RunCli({"run", "--generations", "30", "--switch", "0:tax=on,seg=on"}).out,
            RunCli({"run", "--generations", "30", "--segmentation", "on", "--tax", "on"}).out);
}

TEST(RunCommand, ZeroGenerationsStillBuildsTheWorld) {
  const CliResult r = RunCli({"run", "--generations", "0", "--agents", "220"});
  ASSERT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, HeaderOf(PopulationColumns()));
  // Repeats the set-up in this process, from the state that the command must use by default. Equal
  // end states show that the command drew for the set-up and for nothing after it.
  RunParameters p;
  p.agentCount = 220;
  RandomStream rng(1);
  SetUpPopulation(p, rng);
  EXPECT_EQ(ReportedStreamState(r.err), std::to_string(rng.randomState));
}

TEST(RunCommand, EveryKeepsMultiplesAndTheLastGeneration) {
  struct Case {
    std::string generations;
    std::vector<std::string> printed;
  };
  // Ten generations end at 9, itself a multiple of 3, which must not be printed twice. Eleven end
  // at 10, which is printed although it is no multiple.
  for (const Case& c : {Case{"10", {"0", "3", "6", "9"}}, Case{"11", {"0", "3", "6", "9", "10"}}}) {
    const CliResult r = RunCli({"run", "--generations", c.generations, "--every", "3"});
    std::vector<std::string> printed;
    // The row still begins with the comma that WithoutRunColumn keeps; past it, field 0 is the
    // generation.
    for (const auto& row : WithoutRunColumn(r.out)) printed.push_back(Fields(row.substr(1))[0]);
    EXPECT_EQ(printed, c.printed) << c.generations;
  }
}

TEST(RunCommand, BadInputIsRefusedWithoutTouchingTheOutput) {
  struct Case {
    Args args;
    // Text the error must contain, so that a refusal for some other reason does not pass.
    std::string mentions;
  };
  const std::vector<Case> cases = {
      {{"--agents", "abc"}, "--agents"},
      {{"--agents", "60"}, "--agents"},
      {{"--agents", "40000", "--groups", "1"}, "--agents"},
      {{"--groups", "0"}, "--groups"},
      {{"--generations", "-1"}, "--generations"},
      {{"--generations", "2.5"}, "--generations"},
      {{"--war", "1.5"}, "--war"},
      {{"--mutation", "-0.1"}, "--mutation"},
      {{"--cost", "nan"}, "--cost"},
      {{"--benefit", "-2"}, "--benefit"},
      {{"--baseline", "1"}, "--baseline"},
      {{"--groups", "1", "--agents", "10", "--migration", "0.1"}, "--migration"},
      {{"--tax", "maybe"}, "--tax"},
      {{"--switch", "x:seg=on"}, "--switch"},
      {{"--switch", "5:seg=yes"}, "--switch"},
      {{"--runs", "0"}, "--runs"},
      {{"--every", "0"}, "--every"},
      {{"--stream-state", "0"}, "--stream-state"},
      {{"--stream-state", "2147483647"}, "--stream-state"},
      {{"--rng", "mt"}, "--rng"},
      {{"--unknown", "1"}, "--unknown"},
  };
  const std::string output = ScratchPath("refused.csv");
  for (const Case& c : cases) {
    std::filesystem::remove(output);
    Args args{"run", "--generations", "3", "--output", output};
    // The case follows the valid options, so the --generations cases give that option twice, with
    // the bad value last.
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliResult r = RunCli(args);
    EXPECT_EQ(r.exitCode, 2) << c.args[0];
    EXPECT_EQ(Lines(r.err).size(), 1u) << r.err;
    EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(output)) << c.args[0];
  }
  // An existing file is left as it was.
  { std::ofstream(output) << "keep\n"; }
  // The refusal must come before the output is opened for writing, or the old text would be lost.
  EXPECT_EQ(RunCli({"run", "--war", "2", "--output", output}).exitCode, 2);
  EXPECT_EQ(ReadFile(output), "keep\n");
}

TEST(RunCommand, EveryInstitutionOnKeepsTheWorldWhole) {
  const CliResult r =
      RunCli({"run", "--generations", "300", "--per-group", "--agents", "980", "--war", "1", "--migration", "0.3",
              "--initial-altruists", "0.5", "--segmentation", "on", "--tax", "on", "--mutation", "0.01"});
  ASSERT_EQ(r.exitCode, 0);
  const auto lines = Lines(r.out);
  // No --groups is given, so the test relies on a default of 20 groups, which hold 49 agents each
  // on average.
  ASSERT_EQ(lines.size(), 1u + 300 * 20);
  for (size_t g = 0; g < 300; ++g) {
    // Groups may grow and shrink, down to 4 members, but their sizes must add up to the 980 agents
    // in each generation.
    long total = 0;
    for (size_t i = 0; i < 20; ++i) {
      const long size = std::stol(Fields(lines[1 + g * 20 + i])[3]);
      EXPECT_GE(size, 4);
      total += size;
    }
    ASSERT_EQ(total, 980) << "generation " << g;
  }
}

TEST(RunCommand, InterruptWritesCompleteRowsAndReportsWhereItStopped) {
  const std::string out = ScratchPath("interrupted.csv");
  const std::string err = ScratchPath("interrupted.err");
  // The generation count is far more than the test could wait for, so the signal arrives in the
  // middle of the run.
  ChildGuard child(StartCli({"run", "--generations", "100000000", "--output", out}, ScratchPath("stdout"), err));
  // Wait for the first buffered rows to reach the file, which carries a temporary name
  // until the run ends, then interrupt.
  const auto written = [&] {
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(out).parent_path())) {
      std::error_code missing;
      // The size must be asked for before the error code is tested, since the call sets it. The
      // file can vanish between listing and asking; the call then returns the largest value, which
      // would pass the size test on its own.
      if (entry.path().filename().string().starts_with("interrupted.csv.tmp-") &&
          std::filesystem::file_size(entry.path(), missing) >= 100000 && !missing) {
        return true;
      }
    }
    return false;
  };
  for (int tries = 0; !written(); ++tries) {
    // 6000 tries of 20 ms allow about two minutes.
    ASSERT_LT(tries, 6000) << "no rows were written";
    ASSERT_FALSE(std::filesystem::exists(out)) << "the final name appeared before the run ended";
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // kill with 0 or a negative number would signal whole groups of processes.
  ASSERT_GT(child.pid(), 0);
  kill(child.pid(), SIGINT);
  // 128 plus 2, the number of SIGINT.
  EXPECT_EQ(child.Wait(), 130);
  const std::string text = ReadFile(out);
  ASSERT_EQ(text.back(), '\n');
  const auto lines = Lines(text);
  for (size_t i = 1; i < lines.size(); ++i) ASSERT_EQ(Fields(lines[i]).size(), Fields(lines[0]).size()) << lines[i];
  // The message and the record must name the generation of the last row in the file, so rows still
  // buffered at the interrupt have to be written out first.
  const std::string last = Fields(lines.back())[1];
  const std::string message = ReadFile(err);
  EXPECT_NE(message.find("interrupted after generation " + last + " of run 1"), std::string::npos) << message;
  EXPECT_FALSE(ReportedStreamState(message).empty());
  const std::string record = ReadFile(out + ".toml");
  EXPECT_NE(record.find("status = \"interrupted after generation " + last + " of run 1\""), std::string::npos)
      << record;
}

}  // namespace
}  // namespace vantorel::testing

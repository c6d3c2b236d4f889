// The rules every option of run and sweep follows, through the real executable: whole
// numbers in decimal digits only, -0 read as 0, each value of a list once, switches within
// the generations, messages that name the option and the part that is wrong, the nearest
// known option for an unknown one, and --version.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BuildInfo.h"
#include "CliProcess.h"
#include "SweepFile.h"

namespace vantorel::testing {
namespace {

using Args = std::vector<std::string>;

// Short runs and sweeps, so that an accepted case takes milliseconds: `args` after the
// command, and small values for the options that `args` leaves out.
Args Command(const std::string& command, const Args& args) {
  Args all{command};
  all.insert(all.end(), args.begin(), args.end());
  Args small{"--generations", "3"};
  if (command == "sweep") small.insert(small.end(), {"--agents", "40", "--groups", "4", "--replicates", "2"});
  for (size_t i = 0; i < small.size(); i += 2) {
    if (std::find(args.begin(), args.end(), small[i]) == args.end()) all.insert(all.end(), {small[i], small[i + 1]});
  }
  return all;
}

TEST(OptionRules, RefusedInputNamesTheOptionAndTheWrongPart) {
  struct Case {
    std::string command;
    Args args;
    std::string message;  // a part of the one-line message
  };
  const std::vector<Case> cases = {
      // Whole numbers: decimal digits only, whatever the option.
      {"run", {"--runs", "0x2"}, "--runs 0x2: must be a whole number from 1 to 2147483647, in decimal digits only"},
      {"run", {"--runs", " 2"}, "--runs ' 2': must be a whole number"},
      {"run", {"--runs", "+2"}, "--runs +2: must be a whole number"},
      {"run", {"--runs", "2.0"}, "--runs 2.0: must be a whole number"},
      {"run", {"--runs", "99999999999999999999"}, "--runs 99999999999999999999: must be a whole number from 1 to"},
      {"run", {"--every=1e1"}, "--every 1e1: must be a whole number"},
      {"run", {"--every", "-1"}, "--every -1: must be a whole number"},
      {"run", {"--agents", "0x190"}, "--agents 0x190: must be a whole number"},
      {"run", {"--groups", "+20"}, "--groups +20: must be a whole number"},
      {"run", {"--generations", " 5"}, "--generations ' 5': must be a whole number"},
      {"run", {"--agents", "2147483648"}, "--agents 2147483648: must be a whole number from 0 to 2147483647"},
      {"run", {"--stream-state", "+5"}, "--stream-state +5: must be a whole number"},
      {"run", {"--rng", "splitmix64", "--stream-state", "0x10"}, "--stream-state 0x10: must be a whole number"},
      {"run", {"--switch", "+1:seg=on"}, "--switch +1:seg=on: the generation must be a whole number"},
      {"run", {"--switch", "0x1:seg=on"}, "--switch 0x1:seg=on: the generation must be a whole number"},
      {"sweep", {"--replicates", "0x2"}, "--replicates 0x2: must be a whole number"},
      {"sweep", {"--replicates", "2147483648"}, "--replicates 2147483648: must be a whole number from 1 to 1000000000"},
      {"sweep", {"--jobs", "2 "}, "--jobs '2 ': must be a whole number"},
      {"sweep", {"--every", "+1"}, "--every +1: must be a whole number"},
      {"sweep", {"--rng", "minstd", "--seed", "+1"}, "--seed +1: must be a whole number"},
      {"sweep", {"--rng", "minstd", "--stream-spacing", "0x100"}, "--stream-spacing 0x100: must be a whole number"},
      {"sweep", {"--shard", "+1/2"}, "--shard +1/2: K must be a whole number from 1 to 2"},
      {"sweep", {"--shard", "1/ 2"}, "--shard 1/ 2: N must be a whole number"},
      {"sweep", {"--shard", "3/2"}, "--shard 3/2: K must be a whole number from 1 to 2"},
      {"sweep", {"--agents", "40,0x28"}, "--agents 0x28: must be a whole number"},
      {"sweep", {"--agents", "40:80:+40"}, "--agents 40:80:+40: the start and end must be whole numbers"},
      // Each value of a list once, however it is written.
      {"sweep", {"--migration", "-0,0"}, "--migration -0,0: 0 appears twice (-0 and 0)"},
      {"sweep", {"--migration", "0,0.1,0"}, "--migration 0,0.1,0: 0 appears twice"},
      {"sweep", {"--war", "0,0.1:0.3:0.1,0.2"}, "--war 0,0.1:0.3:0.1,0.2: 0.2 appears twice (0.1:0.3:0.1 and 0.2)"},
      {"sweep", {"--generations", "3,03"}, "--generations 3,03: 3 appears twice (3 and 03)"},
      {"sweep", {"--segmentation", "on,off,on"}, "--segmentation on,off,on: on appears twice"},
      // Switches within the generations.
      {"run", {"--switch", "3:seg=on"}, "--switch 3:seg=on: generation 3 is never reached with --generations 3"},
      {"sweep",
       {"--generations", "2,3", "--switch", "3:tax=on"},
       "--switch 3:tax=on: generation 3 is never reached with the largest --generations of the grid, 3"},
      // The item of a list, and a comma that may have been meant as a point.
      {"sweep",
       {"--migration", "0:0.3:0,05"},
       "--migration 0:0.3:0,05: in 0:0.3:0, the step must not be 0 (the comma in 0,05 separates two list items; "
       "a decimal takes a point: 0.05)"},
      {"sweep", {"--war", "0,25"}, "--war 25: must be a number from 0 to 1 (the comma in 0,25 separates"},
      {"run", {"--migration", "0,05"}, "--migration 0,05: must be a number (the comma in 0,05 separates"},
      // Unknown options and commands.
      {"run", {"--migrtion", "0.1"}, "--migrtion: unknown option; did you mean --migration?"},
      {"run", {"--mgiration=0.1"}, "--mgiration: unknown option; did you mean --migration?"},
      {"run", {"--per-grup"}, "--per-grup: unknown option; did you mean --per-group?"},
      {"run", {"--seed", "3"}, "run has no --seed: the stream of a run starts at --stream-state"},
      {"run", {"--colour", "red"}, "--colour: unknown option of run (see vantorel-cli run --help)"},
      {"run", {"extra"}, "extra: unexpected argument (see vantorel-cli run --help)"},
      {"sweep", {"--replicate", "2"}, "--replicate: unknown option; did you mean --replicates?"},
      {"sweep", {"--stream-state", "3"}, "sweep has no --stream-state: the tasks' streams are cut from --seed"},
      {"swep", {}, "swep: unknown command; did you mean sweep?"},
  };
  const std::string output = ScratchPath("refused.csv");
  for (const Case& c : cases) {
    std::filesystem::remove(output);
    Args args = Command(c.command, c.args);
    args.insert(args.end(), {"--output", output});
    const CliResult r = RunCli(args);
    const std::string shown = c.command + (c.args.empty() ? "" : " " + c.args.front());
    EXPECT_EQ(r.exitCode, 2) << shown;
    EXPECT_EQ(Lines(r.err).size(), 1u) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << shown << "\n  got: " << r.err;
    EXPECT_EQ(r.out, "") << shown;
    EXPECT_FALSE(std::filesystem::exists(output)) << shown;
  }
}

TEST(OptionRules, EquivalentTextsGiveTheSameOutput) {
  struct Case {
    std::string command;
    Args args;
    Args same;  // as `args`, written another way
  };
  const std::vector<Case> cases = {
      {"run", {"--migration", "-0"}, {"--migration", "0"}},
      {"run", {"--initial-altruists", "-0", "--war", "-0.0"}, {"--initial-altruists", "0", "--war", "0"}},
      {"run", {"--runs", "010"}, {"--runs", "10"}},
      {"run", {"--agents", "0400", "--groups", "020"}, {"--agents", "400", "--groups", "20"}},
      {"run", {"--stream-state", "007", "--every", "02"}, {"--stream-state", "7", "--every", "2"}},
      {"run", {"--switch", "01:seg=on", "--generations", "03"}, {"--switch", "1:seg=on", "--generations", "3"}},
      {"sweep", {"--migration", "-0,0.1"}, {"--migration", "0,0.1"}},
      {"sweep", {"--migration", "-0:0.1:0.1"}, {"--migration", "0,0.1"}},
      {"sweep", {"--replicates", "03", "--jobs", "01"}, {"--replicates", "3", "--jobs", "1"}},
      {"sweep", {"--agents", "040:080:040", "--seed", "05"}, {"--agents", "40:80:40", "--seed", "5"}},
      {"sweep", {"--shard", "02/03", "--jobs", "1"}, {"--shard", "2/3", "--jobs", "1"}},
  };
  for (const Case& c : cases) {
    Args args = c.args;
    Args same = c.same;
    if (c.command == "sweep") {
      // In task order, so that the outputs compare whole.
      for (Args* a : {&args, &same}) {
        if (std::find(a->begin(), a->end(), "--jobs") == a->end()) a->insert(a->end(), {"--jobs", "1"});
      }
    }
    const CliResult r = RunCli(Command(c.command, args));
    const CliResult expected = RunCli(Command(c.command, same));
    ASSERT_EQ(expected.exitCode, 0) << expected.err;
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, expected.out) << c.args.front() << " " << c.args.at(1);
    EXPECT_EQ(r.err, expected.err) << c.args.front() << " " << c.args.at(1);
  }
  // The summary writes -0 as 0.
  const auto lines = Lines(RunCli(Command("sweep", {"--migration", "-0", "--jobs", "1"})).out);
  ASSERT_EQ(lines.size(), 3u);
  const auto names = Fields(lines[0]);
  const size_t migration = static_cast<size_t>(std::find(names.begin(), names.end(), "migration") - names.begin());
  ASSERT_LT(migration, names.size());
  EXPECT_EQ(Fields(lines[1]).at(migration), "0");
}

// The app reads a sweep's experiment file without the runner's parser: every option that
// `sweep --help` lists must be a key it knows, flags as flags.
TEST(OptionRules, EverySweepOptionIsAKeyOfTheSweepsExperimentFile) {
  const CliResult r = RunCli({"sweep", "--help"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::vector<std::pair<std::string, bool>> listed;  // (name, flag)
  for (const std::string& line : Lines(r.out)) {
    if (line.rfind("  --", 0) != 0) continue;
    const size_t end = line.find(' ', 4);
    const std::string name = line.substr(4, end == std::string::npos ? std::string::npos : end - 4);
    if (name == "config") continue;
    // A value's type follows the name after one space; a flag's help after several.
    const bool flag = end == std::string::npos || line.compare(end, 2, "  ") == 0;
    listed.emplace_back(name, flag);
  }
  std::vector<std::pair<std::string, bool>> keys;
  for (const study::ConfigKey& key : study::SweepFileKeys()) {
    keys.emplace_back(key.name, key.kind == study::ConfigKey::Kind::Flag);
  }
  std::sort(listed.begin(), listed.end());
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(listed, keys);
}

TEST(OptionRules, VersionPrintsTheBuildsVersionLine) {
  const CliResult r = RunCli({"--version"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, study::VersionLine() + "\n");
  // "vantorel X.Y.Z (commit HEX12[ with uncommitted changes] | unknown commit, COMPILER VERSION)".
  const std::string prefix = "vantorel " + std::string(study::ProgramVersion()) + " (";
  ASSERT_EQ(r.out.rfind(prefix, 0), 0u) << r.out;
  const std::string rest = r.out.substr(prefix.size());
  const bool unknown = rest.rfind("unknown commit, ", 0) == 0;
  const bool commit = rest.rfind("commit ", 0) == 0 && rest.size() > 19 &&
                      rest.substr(7, 12).find_first_not_of("0123456789abcdef") == std::string::npos;
  EXPECT_TRUE(unknown || commit) << r.out;
  EXPECT_EQ(r.out.substr(r.out.size() - 2), ")\n") << r.out;
}

}  // namespace
}  // namespace vantorel::testing

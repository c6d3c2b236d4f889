// Experiment files and records: a record read back as a --config file gives the same
// experiment, mistakes in a file are reported with their line, and a front end without
// the runner's parser reads a sweep's file into the same options.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "ConfigFile.h"
#include "ExperimentRecord.h"
#include "ModelOptions.h"
#include "SweepFile.h"

namespace vantorel::study {
namespace {

namespace fs = std::filesystem;
using Kind = ConfigKey::Kind;

// Texts of experiment files are written to temporary files and read by three routes: into
// command-line arguments, into a record, and into sweep options. These keys stand in for a
// command's option table, and the kind of each decides which values it accepts and how they are
// spelled as arguments. The record tests build one fixed experiment, write it with its provenance
// and read the same file both as a record and as a config. The sweep tests start from the default
// options and check what the file replaced, what it left alone and how a refusal is worded.
const std::vector<ConfigKey> kKeys = {{"migration", Kind::List},    {"tax", Kind::List},
                                      {"replicates", Kind::Single}, {"resume", Kind::Flag},
                                      {"switch", Kind::Repeatable}, {"rng", Kind::Single}};

// The process id keeps test programs running side by side apart, and the counter does so for calls
// within one process. The caller removes the file.
std::string WriteTemp(const std::string& text) {
  static int counter = 0;
  const std::string path = (fs::temp_directory_path() /
                            ("vantorel-config-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + ".toml"))
                               .string();
  std::ofstream(path) << text;
  return path;
}

// `given` holds the keys already set on the command line. A refusal comes back as the single item
// "<refused>", so a test can compare it like any other result while `error` holds the reason.
std::vector<std::string> Arguments(const std::string& text, std::string& error, std::set<std::string> given = {}) {
  const std::string path = WriteTemp(text);
  const auto args = ConfigArguments(path, "sweep", kKeys, given, error);
  fs::remove(path);
  return args ? *args : std::vector<std::string>{"<refused>"};
}

TEST(ConfigFile, TurnsKeysIntoTheArgumentsTheyStandFor) {
  std::string error;
  const auto args = Arguments(
      "command = \"sweep\"\nmigration = [0, 0.05, 0.1]\ntax = [\"on\", \"off\"]\nreplicates = 20\nresume = true\n"
      "switch = [\"10:seg=on\", \"20:tax=off\"]\nrng = \"philox\"\n",
      error);
  // Arguments come out sorted by key, not in the file's order: `tax` stands before `replicates` in
  // the file but last here. A list is joined by commas into one argument, a repeatable key gives
  // one argument per item, a true flag stands bare, and `command` yields none.
  const std::vector<std::string> expected = {
      "--migration=0,0.05,0.1", "--replicates=20",     "--resume",    "--rng=philox",
      "--switch=10:seg=on",     "--switch=20:tax=off", "--tax=on,off"};
  EXPECT_EQ(args, expected) << error;
}

TEST(ConfigFile, TheCommandLineWinsAndRecordKeysAreIgnored) {
  std::string error;
  const auto args =
      Arguments("migration = 0.1\nreplicates = 3\nidentity = \"abc\"\n[provenance]\nstatus = \"complete\"\n", error,
                {"migration"});
  // The file's `migration` gives way to the one already given. `identity` and the provenance table
  // are missing from kKeys, yet they are passed over and not refused as unknown.
  EXPECT_EQ(args, std::vector<std::string>{"--replicates=3"}) << error;
}

TEST(ConfigFile, RefusesMistakesNamingTheLineAndKey) {
  struct Case {
    const char* text;
    const char* message;
  };
  for (const Case& c : {
           Case{"replicates = 2\nmigrtion = 0.1\n", ":2: unknown key migrtion (did you mean migration?)"},
           Case{"resume = \"yes\"\n", ":1: resume must be true or false"},
           Case{"\nreplicates = [1, 2]\n", ":2: replicates must be a number, a text or true/false"},
           Case{"switch = [1]\n", ":1: switch must be a text or an array of texts"},
           Case{"migration = [[0]]\n", ":1: migration must be a value or an array of values"},
           Case{"command = \"run\"\n", ":1: the file is for `run`, not `sweep`"},
           Case{"migration = \n", ":1:"},
       }) {
    std::string error;
    EXPECT_EQ(Arguments(c.text, error), std::vector<std::string>{"<refused>"}) << c.text;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " gave: " << error;
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(error.rfind("--config ", 0), 0u) << error;
  }
}

Experiment Example() {
  Experiment e;
  e.command = "sweep";
  // The negative zero is deliberate: its sign has to survive both the writing and the reading of
  // the record.
  e.Add("migration", TomlArray({TomlNumber(0), TomlNumber(0.05), TomlNumber(-0.0)}));
  e.Add("tax", TomlText("on"));
  e.Add("switch", TomlArray({TomlText("10:seg=on")}));
  e.Add("replicates", TomlInteger(4));
  return e;
}

TEST(ExperimentRecord, IdentityFollowsTheExperimentNotTheProvenance) {
  const Experiment a = Example();
  Experiment b = Example();
  EXPECT_EQ(Identity(a), Identity(b));
  EXPECT_EQ(Identity(a).size(), 32u);
  // Index 3 is `replicates`, the fourth value added in Example(), so the order of the calls there
  // matters. Changing 4 to 5 has to change the identity.
  b.values[3].second = TomlInteger(5);
  EXPECT_NE(Identity(a), Identity(b));
  Experiment c = Example();
  c.command = "run";
  EXPECT_NE(Identity(a), Identity(c));
}

TEST(ExperimentRecord, ARecordReadsBackAsRecordAndAsConfig) {
  Provenance p;
  p.version = "vantorel 0.5.0 (commit x, GNU 12)";
  // Quotes inside an argument would break the file's syntax if they were written unescaped.
  p.commandLine = {"vantorel-cli", "sweep", "--tax", "on \"quoted\""};
  p.status = "interrupted at task 3 of 8";
  p.tasksDone = 2;
  p.tasksTotal = 8;
  p.shard = "1/2";
  const std::string path = WriteTemp(RecordText(Example(), p));
  std::string error;
  const auto record = ReadRecord(path, error);
  ASSERT_TRUE(record) << error;
  EXPECT_EQ(record->identity, Identity(Example()));
  EXPECT_EQ(record->status, p.status);
  EXPECT_EQ(record->shard, "1/2");
  EXPECT_EQ(record->tasksDone, 2);
  EXPECT_EQ(record->tasksTotal, 8);
  // The same file now serves as a config: its identity and provenance must not be taken for
  // unknown keys, and only the experiment's own values become arguments.
  const auto args = ConfigArguments(path, "sweep", kKeys, {}, error);
  fs::remove(path);
  ASSERT_TRUE(args) << error;
  const std::vector<std::string> expected = {"--migration=0,0.05,-0", "--replicates=4", "--switch=10:seg=on",
                                             "--tax=on"};
  EXPECT_EQ(*args, expected);
}

// The index of a model option by its flag.
size_t ModelIndex(const std::string& flag) {
  for (size_t i = 0; i < ModelOptions().size(); ++i) {
    if (ModelOptions()[i].flag == flag) return i;
  }
  // The table's size means "not found". The tests index with the result directly, so they must
  // pass a flag that is in the table.
  return ModelOptions().size();
}

TEST(SweepFile, ReadsEachKindOfKeyIntoTheSweepsOptions) {
  SweepOptions options = DefaultSweepOptions();
  // Values are put in beforehand so that the test can tell replacing from appending: had the
  // file's entries been appended, these would still be in the lists compared below.
  options.switchChanges = {"5:tax=on"};          // replaced by the file's
  options.statistics = {"min(altruist_share)"};  // likewise
  const std::string path = WriteTemp(
      "command = \"sweep\"\nmigration = [0, 0.05]\ngenerations = 40\ntax = [\"on\", \"off\"]\n"
      "switch = [\"10:seg=on\", \"20:seg=off\"]\ncase = \"war=0.2\"\nreplicates = 3\nseed = 42\n"
      "statistic = [\"max(altruist_share)\", \"groups.sd(tax_rate)\"]\n"
      "rng = \"minstd\"\nburn-in = 5\nevery = 2\noutput = \"out.csv\"\nper-group = true\nresume = false\n"
      "identity = \"abc\"\n[provenance]\nstatus = \"complete\"\n");
  const auto problem = ReadSweepFile(path, options);
  fs::remove(path);
  ASSERT_FALSE(problem) << *problem;
  // Model values stay texts, and an array becomes its items joined by commas: [0, 0.05] is kept as
  // "0,0.05".
  EXPECT_EQ(options.modelValues[ModelIndex("--migration")], "0,0.05");
  EXPECT_EQ(options.modelValues[ModelIndex("--generations")], "40");
  // The file does not mention `agents`, so its default text has to remain.
  EXPECT_EQ(options.modelValues[ModelIndex("--agents")], DefaultModelTexts()[ModelIndex("--agents")]);
  EXPECT_EQ(options.startingSwitches[Index(Institution::Tax)], "on,off");
  // "10:seg=on" is a later change and goes to switchChanges; it must not alter the state the sweep
  // starts from.
  EXPECT_EQ(options.startingSwitches[Index(Institution::Segmentation)], "off");
  EXPECT_EQ(options.switchChanges, (std::vector<std::string>{"10:seg=on", "20:seg=off"}));
  EXPECT_EQ(options.cases, std::vector<std::string>{"war=0.2"});
  EXPECT_EQ(options.statistics, (std::vector<std::string>{"max(altruist_share)", "groups.sd(tax_rate)"}));
  EXPECT_EQ(options.replicates, 3);
  EXPECT_EQ(options.seed, "42");
  EXPECT_EQ(options.rng, "minstd");
  EXPECT_EQ(options.burnIn, 5);
  EXPECT_EQ(options.every, 2);
  EXPECT_EQ(options.output, "out.csv");
  EXPECT_TRUE(options.perGroup);
  EXPECT_FALSE(options.resume);
}

TEST(SweepFile, RefusesValuesInTheRunnersWords) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Values are turned into option text before they are checked, so the array [1, 2] is reported as
  // 1,2. The text with a trailing space is shown in quotes, which makes the space visible.
  for (const Case& c : {
           Case{"replicates = 0\n", "--replicates 0: must be a whole number from 1 to 1000000000"},
           Case{"jobs = \"2 \"\n", "--jobs '2 ': must be a whole number"},
           Case{"every = [1, 2]\n", "--every 1,2: must be a whole number"},
           Case{"rng = \"mt\"\n", "--rng: mt not in {minstd,splitmix64,philox}"},
           Case{"burn-in = \"soon\"\n", "--burn-in: Value soon could not be converted"},
           Case{"replicate = 2\n", "unknown key replicate (did you mean replicates?)"},
       }) {
    SweepOptions options = DefaultSweepOptions();
    const std::string path = WriteTemp(c.text);
    const auto problem = ReadSweepFile(path, options);
    fs::remove(path);
    ASSERT_TRUE(problem) << c.text;
    EXPECT_NE(problem->find(c.message), std::string::npos) << c.text << " gave: " << *problem;
    // The message opens with the file's path, while the option at fault is named further on.
    EXPECT_EQ(problem->rfind("--config " + path, 0), 0u) << *problem;
  }
}

}  // namespace
}  // namespace vantorel::study

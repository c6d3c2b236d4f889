// What the runner reads, through the real executable: one strict reading of every value on
// the command line and in experiment files, experiment files and records that are regular
// files of bounded size and depth, and readers (summarize, merge, --resume) that refuse
// what is cut, repeated, joined or not a number rather than pool or crash on it.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CliProcess.h"

namespace vantorel::testing {
namespace {

namespace fs = std::filesystem;

// Replaces whatever the path held. The stream is a temporary that is flushed and closed at the end
// of the statement, so a command started next sees the whole text.
void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

const Args kSmallSweep{"sweep", "--agents", "40",     "--groups", "4", "--generations", "20", "--replicates",
                       "2",     "--tax",    "on,off", "--jobs",   "1"};
// Names no output file; the tests append the argument they are about.
const Args kSmallRun{"run", "--agents", "40", "--groups", "4", "--generations", "20"};

struct Refusal {
  Args args;
  std::string message;  // a part of the one-line message
};

// Runs each command and expects exit code 2 and exactly one line on standard error that contains
// the message. These are EXPECT checks, so one failing case does not hide the later ones, and the
// joined arguments show which command it was.
void ExpectRefused(const std::vector<Refusal>& cases) {
  for (const Refusal& c : cases) {
    const CliResult r = RunCli(c.args);
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    EXPECT_EQ(r.exitCode, 2) << shown << "\n" << r.err;
    EXPECT_EQ(Lines(r.err).size(), 1u) << shown << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << shown << "\n" << r.err;
  }
}

TEST(InputSafety, CommandLineValuesAreReadOneWayAndRefusedInOurWords) {
  const std::string longValue(200, '7');
  // The file x.csv is not created here, yet the message expected is about --burn-in: the value has
  // to be refused before the input is missed. In the --output= case the --force that follows must
  // not be swallowed as the file name. The long value of 200 sevens is quoted as its first 60 and
  // an ellipsis.
  ExpectRefused({
      {Appended(kSmallSweep, {"--burn-in", "0x10", "--dry-run"}), "--burn-in 0x10: must be a whole number"},
      {Appended(kSmallSweep, {"--burn-in", "-0", "--dry-run"}), "--burn-in -0: must be a whole number"},
      {Appended(kSmallSweep, {"--burn-in", "+2", "--dry-run"}), "--burn-in +2: must be a whole number"},
      {Appended(kSmallSweep, {"--burn-in", "1e3", "--dry-run"}), "--burn-in 1e3: must be a whole number"},
      {Appended(kSmallSweep, {"--burn-in", "2.0", "--dry-run"}), "--burn-in 2.0: must be a whole number"},
      {{"summarize", "x.csv", "--burn-in", "0x10"}, "--burn-in 0x10: must be a whole number"},
      // An empty value never takes the next argument as its own.
      {Appended(kSmallSweep, {"--migration=", "--dry-run"}), "--migration=: needs a value after the ="},
      {Appended(kSmallRun, {"--output=", "--force"}), "--output=: needs a value"},
      {Appended(kSmallRun, {"--output"}), "--output: needs a value"},
      // A value given twice.
      {Appended(kSmallRun, {"--agents", "50"}), "--agents: given twice (40 and 50); give it once"},
      {Appended(kSmallSweep, {"--case", "segmentation=on", "--case", "segmentation=on", "--dry-run"}),
       "--case segmentation=on: given twice"},
      // A long value is shown cut.
      {Appended(kSmallRun, {"--every", longValue}), "--every " + std::string(60, '7') + "…: must be"},
  });
  // 010 is ten, as every whole number reads it: the record keeps what was used.
  const std::string out = ScratchPath("burn-in-010.csv");
  // This one is a real run, because the check reads the record written beside the output. An octal
  // reading would record 8, and keeping the text as typed would record 010; the newline in the
  // searched text rules out longer numbers such as 100.
  const CliResult r = RunCli(Appended(kSmallSweep, {"--burn-in", "010", "--output", out}));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(ReadFile(out + ".toml").find("burn-in = 10\n"), std::string::npos);
}

TEST(InputSafety, ExperimentFileValuesHaveTheirTypeAndAreNamedWithFileAndLine) {
  struct Case {
    std::string command;
    std::string text;
    std::string message;  // after "--config FILE:"
  };
  // The middle parts shared by several messages, with spaces at both ends because they are joined
  // between the key and the value shown.
  const std::string whole = " must be a whole number (a TOML integer such as 400), not ";
  const std::string text = " must be a text that is not empty (in quotes), not ";
  const std::vector<Case> cases = {
      {"run", "generations = 5\nagents = 400.0\n", "2: agents" + whole + "400.0"},
      {"run", "generations = 5\nagents = true\n", "2: agents" + whole + "true"},
      {"run", "agents = -40\n", "1: agents" + whole + "-40"},
      {"run", "agents = \"40\"\n", "1: agents" + whole + "\"40\""},
      {"sweep", "generations = 1e1\n",
       "1: generations must be a whole number (a TOML integer such as 400), or an "
       "array of them, not 10.0"},
      {"run", "per-group = \"yes\"\n", "1: per-group must be true or false, not \"yes\""},
      {"run", "force = 1\n", "1: force must be true or false, not 1"},
      {"run", "tax = 1\n", "1: tax must be true or false (or \"on\" or \"off\"), not 1"},
      {"sweep", "output = [\"a.csv\", \"b.csv\"]\n", "1: output" + text + "[ 'a.csv', 'b.csv' ]"},
      {"sweep", "trajectories = []\n", "1: trajectories" + text + "[]"},
      {"sweep", "migration = []\n", "1: migration must be a number, or an array of them, not []"},
      {"run", "output = \"\"\n", "1: output" + text + "\"\""},
      {"sweep", "case = [\"\"]\n", "1: case must be a text or an array of texts, none of them empty"},
  };
  // Each case overwrites the same file, which works because the command of one case has ended
  // before the next is written.
  for (const Case& c : cases) {
    const std::string file = ScratchPath("typed.toml");
    Write(file, c.text);
    // The added arguments keep the work small should a value be accepted by mistake: one
    // generation for a run, a dry run for a sweep.
    const Args args = c.command == "run" ? Args{"run", "--config", file, "--generations", "1"}
                                         : Args{"sweep", "--config", file, "--replicates", "1", "--dry-run"};
    ExpectRefused({{args, "--config " + file + ":" + c.message}});
  }
  // What the types allow: on/off or a boolean, a real as an integer, a list of values.
  const std::string good = ScratchPath("good.toml");
  Write(good,
        "agents = 40\ngroups = 4\ngenerations = [3, 4]\nmigration = [0, 0.1]\ntax = [true, \"off\"]\n"
        "seed = \"7\"\nreplicates = 1\n");
  // The dry run prints the number of tasks: 2 generations times 2 migrations times 2 tax settings
  // times 1 replicate is 8. A list read as a single value would change that number.
  const CliResult ok = RunCli({"sweep", "--config", good, "--dry-run"});
  EXPECT_EQ(ok.exitCode, 0) << ok.err;
  EXPECT_EQ(ok.out, "8\n");
}

TEST(InputSafety, AnExperimentFileOrRecordThatCannotBeReadIsRefusedBeforeAnyRun) {
  const std::string fifo = ScratchPath("config.fifo");
  // Opening a FIFO for reading normally blocks until something writes to it, so a reader that did
  // not look at the kind of file first would hang here. mkfifo fails if the path exists, so the
  // scratch folder must not already hold this name.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string dotted = ScratchPath("dotted.toml");
  std::string keys;
  for (int i = 0; i < 40000; ++i) keys += "a.";
  Write(dotted, keys + "b = 1\n");
  const std::string arrays = ScratchPath("arrays.toml");
  // The brackets are balanced, 5000 each way, so depth is the only reason to refuse the file.
  Write(arrays, "agents = " + std::string(5000, '[') + std::string(5000, ']') + "\n");
  const std::string huge = ScratchPath("huge.toml");
  // A single comment of 5 MiB (5,242,880 characters) is valid TOML that sets nothing, so only the
  // 4 MiB bound can refuse it.
  Write(huge, "# " + std::string(5 << 20, 'x') + "\n");
  const std::string dir = ScratchPath("config-dir");
  fs::create_directories(dir);
  ExpectRefused({
      {Appended(kSmallRun, {"--config", dir}), "--config " + dir + ": a directory, not a TOML file"},
      {Appended(kSmallRun, {"--config", "/dev/zero"}), "--config /dev/zero: not a regular file"},
      {Appended(kSmallRun, {"--config", fifo}), "--config " + fifo + ": not a regular file"},
      {Appended(kSmallRun, {"--config", dotted}), "--config " + dotted + ":1: keys or values nested more than 64 deep"},
      {Appended(kSmallRun, {"--config", arrays}), "--config " + arrays + ":1: keys or values nested more than 64 deep"},
      {Appended(kSmallRun, {"--config", huge}), "more than the 4 MiB a TOML file here may have"},
      {Appended(kSmallRun, {"--config", ScratchPath("none.toml")}), "cannot be read (No such file or directory)"},
  });
  // The same bound for the record that --resume reads: refused, not a crash.
  const std::string out = ScratchPath("resumed.csv");
  // The sweep has to finish first, so that there is an output to resume; only then is its record
  // replaced by the deep key. ExpectRefused asks for exit code 2 and one line, which a crash would
  // not give.
  ASSERT_EQ(RunCli(Appended(kSmallSweep, {"--output", out})).exitCode, 0);
  Write(out + ".toml", keys + "b = 1\n");
  ExpectRefused({{Appended(kSmallSweep, {"--output", out, "--resume"}), "has no readable record"}});
}

// A small sweep's summary, for the readers to be handed damaged copies of.
class SummaryReaders : public ::testing::Test {
 protected:
  // Runs once, before the first test of the suite. The tests share this summary and must only read
  // it; what they damage is a copy.
  static void SetUpTestSuite() { ASSERT_EQ(RunCli(Appended(kSmallSweep, {"--output", Summary()})).exitCode, 0); }
  static std::string Summary() { return ScratchPath("readers-summary.csv"); }
  // Writes only the CSV, under a prefixed name, and returns its path. No record is placed beside
  // it, so a test that needs one has to copy it there.
  static std::string Damaged(const std::string& name, const std::string& text) {
    const std::string path = ScratchPath("readers-" + name);
    Write(path, text);
    return path;
  }
  // The summary with `from` in its second row replaced by `to`.
  static std::string SecondRowWith(const std::string& from, const std::string& to) {
    std::string text = ReadFile(Summary());
    const size_t row = text.find('\n', text.find('\n') + 1) + 1;
    const size_t at = text.find(from, row);
    return text.substr(0, at) + to + text.substr(at + from.size());
  }
};

TEST_F(SummaryReaders, SummarizeRefusesWhatIsCutRepeatedJoinedOrNoNumber) {
  const std::string text = ReadFile(Summary());
  // The header keeps its newline, so header and rows can be joined in any number and still form
  // complete lines.
  const std::string header = text.substr(0, text.find('\n') + 1);
  const std::string rows = text.substr(header.size());
  const std::string dir = ScratchPath("readers-dir");
  fs::create_directories(dir);
  struct Case {
    std::string input;
    std::string message;
  };
  const std::vector<Case> cases = {
      {Damaged("repeated.csv", header + rows + rows), ": task 1 again (first on line 2)"},
      {Damaged("joined.csv", text + text), ": line 6: the header again: two files joined into one?"},
      {Damaged("cut.csv", text.substr(0, text.size() - 4)), ": the file ends inside this line"},
      {Damaged("no-newline.csv", text.substr(0, text.size() - 1)), ": the file ends inside this line"},
      {Damaged("short.csv", header + "1,40\n"), ": line 2: has 2 fields where the header has"},
      {Damaged("inf-setting.csv", SecondRowWith(",40,", ",inf,")), ": line 3: agents inf: not a finite number"},
      {Damaged("nan-task.csv", header + "nan" + rows.substr(rows.find(','))), ": line 2: task nan: not a finite"},
      {Damaged("unknown.csv", "task,replicate,colour\n1,1,red\n"), "line 1: colour is no column of a sweep summary"},
      {Damaged("twice.csv", "task,replicate,task\n1,1,1\n"), ": line 1: the column task appears twice"},
      {dir, dir + ": a directory, not a CSV file"},
      {"/dev/zero", "/dev/zero: line 1: longer than 16 MiB without a line break"},
  };
  for (const Case& c : cases) {
    const CliResult r = RunCli({"summarize", c.input, "--by", "tax"});
    EXPECT_EQ(r.exitCode, 2) << c.input << "\n" << r.err;
    EXPECT_EQ(Lines(r.err).size(), 1u) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.input << "\n" << r.err;
  }
  // The undamaged summary passes with the same arguments, so the refusals above come from the
  // damage and not from the command.
  const CliResult whole = RunCli({"summarize", Summary(), "--by", "tax"});
  EXPECT_EQ(whole.exitCode, 0) << whole.err;
}

TEST_F(SummaryReaders, MergeChecksEveryRowAgainstTheSweepItsRecordDescribes) {
  const std::string text = ReadFile(Summary());
  const std::string header = text.substr(0, text.find('\n') + 1);
  // A piece with its record copied from the real one but rows of another seed.
  const std::string otherSeed = ScratchPath("readers-seed.csv");
  // The sweep writes its own record for seed 99, hence the overwrite on the next line. Afterwards
  // the rows are well formed and complete, and only comparing them with what the record describes
  // can show that they belong to another sweep.
  ASSERT_EQ(RunCli(Appended(kSmallSweep, {"--seed", "99", "--output", otherSeed})).exitCode, 0);
  fs::copy_file(Summary() + ".toml", otherSeed + ".toml", fs::copy_options::overwrite_existing);
  // Puts the genuine record beside a damaged body, so that merge gets as far as the rows and the
  // refusal is about them.
  const auto withRecord = [&](const std::string& name, const std::string& body) {
    const std::string path = Damaged(name, body);
    fs::copy_file(Summary() + ".toml", path + ".toml", fs::copy_options::overwrite_existing);
    return path;
  };
  // The search starts at size() - 2, just before the final newline, and so finds the one that ends
  // the row before. Starting at the very end would find the final newline and give an empty row.
  const std::string lastRow = text.substr(text.rfind('\n', text.size() - 2) + 1);
  // Takes the last field off task 4 and puts the newline back, so the row is a complete line with
  // one field too few, not a file that was cut.
  const std::string shortened = withRecord(
      "shortened.csv", text.substr(0, text.size() - lastRow.size()) + lastRow.substr(0, lastRow.rfind(',')) + "\n");
  const std::string garbage = withRecord("garbage.csv", text + "5,garbage\n");
  const std::string empty = withRecord("empty.csv", "");
  struct Case {
    std::string piece;
    std::string message;
  };
  const std::vector<Case> cases = {
      {otherSeed, otherSeed + ": line 2: task 1 does not match this sweep"},
      {shortened, shortened + ": line 5: task 4 does not match this sweep"},
      {garbage, garbage + ": line 6: not a task of this sweep of 4 tasks"},
      {empty, empty + ": empty; its shard wrote nothing"},
      {ScratchPath("readers-missing.csv"), "readers-missing.csv: cannot be read (no such file)"},
      {"/dev/zero", "/dev/zero: not a regular file"},
  };
  // All the cases share one output path, and it is checked after each of them, so a refused merge
  // that left a file would be noticed at once.
  const std::string out = ScratchPath("readers-merged.csv");
  for (const Case& c : cases) {
    const CliResult r = RunCli({"merge", out, c.piece});
    EXPECT_EQ(r.exitCode, 2) << c.piece << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.piece << "\n" << r.err;
    EXPECT_FALSE(fs::exists(out));
  }
  // The last merge writes to the path the refused ones left free, and shows that the genuine
  // summary and record are accepted.
  const CliResult whole = RunCli({"merge", "-n", "4", out, Summary()});
  EXPECT_EQ(whole.exitCode, 0) << whole.err;
}

}  // namespace
}  // namespace vantorel::testing

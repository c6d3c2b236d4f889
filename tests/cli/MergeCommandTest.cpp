// `vantorel-cli merge` through the real executable: the shards of a sweep merged into the
// whole sweep with its record, and the pieces it refuses.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CliProcess.h"

namespace vantorel::testing {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

// Runs one small sweep whole and in three shards, once for the suite, then checks `merge` through
// its exit code, its one-line message and the files it leaves. A good merge is judged by byte
// equality with the whole sweep, and a refused one by the absence of any output. The shard files
// are shared state: the tests only read them, and a piece that must be damaged or overwritten is
// copied first under a name of its own.
void WriteFile(const std::string& path, const std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr) << path;
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
}

// Without `withRecord`, a record already lying beside `to` stays there, so a caller that needs
// none must remove it. A failed copy throws, which ends the test.
void CopyPiece(const std::string& from, const std::string& to, bool withRecord) {
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
  if (withRecord) fs::copy_file(from + ".toml", to + ".toml", fs::copy_options::overwrite_existing);
}

// Six tasks: the whole sweep and its three shards of two tasks, each with its record, and
// a shard of another experiment.
class MergeCommand : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_EQ(RunCli(Sweep({"--output", Path("whole.csv")})).exitCode, 0);
    for (const char* k : {"1", "2", "3"}) {
      ASSERT_EQ(RunCli(Sweep({"--shard", std::string(k) + "/3", "--output", Shard(k)})).exitCode, 0);
    }
    // Shard 2 and not 1, so that it shares no task with Shard("1"): the refusal must come from the
    // different --war, not from a repeated task.
    ASSERT_EQ(RunCli(Sweep({"--war", "0.5", "--shard", "2/3", "--output", Path("other.csv")})).exitCode, 0);
  }

  static Args Sweep(const Args& more) {
    // Two migration values times three replicates make the six tasks. One job keeps the rows in
    // task order, so that files can be compared whole.
    Args args{"sweep", "--agents",     "40", "--groups", "4", "--generations", "30", "--migration",
              "0,0.2", "--replicates", "3",  "--jobs",   "1"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }
  static std::string Path(const std::string& name) { return ScratchPath("merge-" + name); }
  static std::string Shard(const std::string& k) { return Path("shard-" + k + ".csv"); }

  // Takes the path of the CSV and gives the whole line, key included. A record without a status
  // gives "", which fails the comparison.
  static std::string Status(const std::string& output) {
    for (const std::string& line : Lines(ReadFile(output + ".toml"))) {
      if (line.starts_with("status = ")) return line;
    }
    return "";
  }
};

TEST_F(MergeCommand, ShardsInAnyOrderMergeIntoTheWholeSweepWithItsExperiment) {
  const std::string out = Path("merged.csv");
  const CliResult r = RunCli({"merge", "-n", "6", out, Shard("3"), Shard("1"), Shard("2")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadFile(out), ReadFile(Path("whole.csv")));
  EXPECT_EQ(Status(out), "status = \"complete\"");
  // The experiment part of the record is the sweep's own: --config makes the same sweep.
  const std::string whole = ReadFile(Path("whole.csv.toml"));
  const std::string merged = ReadFile(out + ".toml");
  // Without a provenance table this is npos, and both substr calls then take the whole record, so
  // the check gets stricter and not empty.
  const size_t experimentEnd = whole.find("\n[provenance]");
  EXPECT_EQ(merged.substr(0, experimentEnd), whole.substr(0, experimentEnd));
  EXPECT_FALSE(fs::exists(out + ".lock"));

  // Without -n, the record counts against the sweep's tasks from the pieces' records.
  const std::string part = Path("part.csv");
  ASSERT_EQ(RunCli({"merge", part, Shard("1"), Shard("2")}).exitCode, 0);
  EXPECT_EQ(Status(part), "status = \"incomplete: 4 of 6 tasks\"");
  // The header and four task rows.
  EXPECT_EQ(Lines(ReadFile(part)).size(), 5u);

  // The output may be one of the pieces: it is replaced only once everything is read.
  const std::string into = Path("into.csv");
  CopyPiece(Shard("2"), into, true);
  ASSERT_EQ(RunCli({"merge", "-n", "6", into, Shard("1"), into, Shard("3")}).exitCode, 0);
  EXPECT_EQ(ReadFile(into), ReadFile(Path("whole.csv")));
}

TEST_F(MergeCommand, PiecesThatAreNotOneWholeSweepAreRefusedAndNothingIsWritten) {
  const std::string cut = Path("cut.csv");
  CopyPiece(Shard("3"), cut, true);
  const std::string text = ReadFile(cut);
  // The file now ends inside its last row, while its record still fits shard 3.
  WriteFile(cut, text.substr(0, text.size() - 3));
  const std::string unrecorded = Path("unrecorded.csv");
  CopyPiece(Shard("2"), unrecorded, false);
  // CopyPiece made no record here, but an earlier run of the test may have left one.
  fs::remove(unrecorded + ".toml");
  const std::string badRecord = Path("bad-record.csv");
  CopyPiece(Shard("2"), badRecord, false);
  // Well-formed TOML without an experiment, so the refusal has to look at the content and not just
  // the syntax.
  WriteFile(badRecord + ".toml", "status = \"complete\"\n");
  const std::string run = Path("run.csv");
  ASSERT_EQ(RunCli({"run", "--agents", "40", "--groups", "4", "--generations", "5", "--output", run}).exitCode, 0);

  struct Case {
    Args args;  // after `merge OUTPUT`
    std::string mentions;
  };
  // The first piece is the one the others are held against, so `run` fails differently by
  // position: second, its header differs; first, it is no sweep at all. Shard 1 of 3 holds tasks 1
  // and 4, hence the "1,4" when it is given twice.
  const std::vector<Case> cases = {
      {{Shard("1"), Shard("1")}, "tasks found more than once: 1,4"},
      {{"-n", "6", Shard("1"), Shard("2")}, "4 of 6 tasks present (the last: 5); run the missing shards again"},
      {{"-n", "7", Shard("1"), Shard("2"), Shard("3")}, "6 of 7 tasks present (the last: 6)"},
      {{Shard("1"), Path("other.csv")}, Path("other.csv") + ": belongs to another experiment than " + Shard("1")},
      {{Shard("1"), unrecorded}, unrecorded + ": has no record (" + unrecorded + ".toml)"},
      {{Shard("1"), badRecord}, badRecord + ".toml: not a record"},
      {{Shard("1"), cut}, cut + ": its last row is cut short; run its shard again with --resume"},
      {{Shard("1"), run}, run + ": its header differs from that of " + Shard("1")},
      {{run, Shard("1")}, run + ": not the output of a sweep"},
      {{Shard("1"), Path("missing.csv")}, Path("missing.csv") + ": cannot be read"},
      {{"-n", "0", Shard("1")}, "-n 0: must be a whole number"},
      {{}, "pieces"},
  };
  const std::string out = Path("refused.csv");
  for (const Case& c : cases) {
    Args args{"merge", out};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliResult r = RunCli(args);
    EXPECT_EQ(r.exitCode, 2) << c.mentions;
    EXPECT_EQ(Lines(r.err).size(), 1u) << r.err;
    EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
    // All cases share `out`, so a file left by one would fail the later ones too; the first label
    // reported is the one to look at.
    EXPECT_FALSE(fs::exists(out)) << c.mentions;
    EXPECT_FALSE(fs::exists(out + ".toml")) << c.mentions;
  }
}

}  // namespace
}  // namespace vantorel::testing

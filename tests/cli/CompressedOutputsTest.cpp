// Outputs named .gz or .zst are compressed as they are written and read back by every
// reader as the plain files would be: run, sweep (summary and trajectories), summarize and
// merge, through the real executable. A damaged compressed input is refused naming it, and
// a compressed sweep killed mid-write resumes to the rows of the uninterrupted sweep.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>
#include <utility>

#include "CliProcess.h"
#include "CompressedStream.h"

namespace vantorel::testing {
namespace {

namespace fs = std::filesystem;
using study::Compression;
using study::CompressionOf;

const char* const kSuffixes[] = {".gz", ".zst"};

const Args kSweep{"sweep", "--agents",     "60", "--groups", "4", "--generations", "150", "--migration",
                  "0,0.2", "--replicates", "3",  "--jobs",   "2"};

// A fresh folder of the test's scratch directory.
std::string Folder(const std::string& name) {
  const std::string dir = ScratchPath(name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void PutBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The text of a file as the runner's readers read it; a test failure when they refuse it.
std::string Text(const std::string& path) {
  std::string text;
  const auto problem = study::ReadWholeText(path, text);
  EXPECT_FALSE(problem) << *problem;
  return text;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

void ExpectSameText(const std::string& compressed, const std::string& plain) {
  ASSERT_TRUE(fs::exists(compressed)) << compressed;
  // Not the plain bytes under another name.
  EXPECT_NE(Bytes(compressed).substr(0, 2), Bytes(plain).substr(0, 2)) << compressed;
  EXPECT_TRUE(Text(compressed) == Bytes(plain)) << compressed << " does not hold the text of " << plain;
}

// Each writer's output read back by each reader, for each format: the same text as the
// plain file's, the record beside it under the compressed name.
TEST(CompressedOutputs, EveryWriterWritesWhatEveryReaderReads) {
  const std::string d = Folder("compressed-round-trips");
  // The plain files to compare with.
  const Args run{"run", "--generations", "120", "--runs", "2", "--every", "3"};
  ASSERT_EQ(RunCli(Appended(run, {"--output", d + "/run.csv"})).exitCode, 0);
  ASSERT_EQ(RunCli(Appended(run, {"--per-group", "--output", d + "/groups.csv"})).exitCode, 0);
  ASSERT_EQ(
      RunCli(Appended(kSweep, {"--output", d + "/sweep.csv", "--per-group", "--trajectories", d + "/traj"})).exitCode,
      0);
  for (const char* shard : {"1/2", "2/2"}) {
    const std::string piece = d + "/piece-" + std::string(1, shard[0]) + ".csv";
    ASSERT_EQ(RunCli(Appended(kSweep, {"--shard", shard, "--output", piece})).exitCode, 0);
  }
  ASSERT_EQ(RunCli({"merge", d + "/merged.csv", d + "/piece-1.csv", d + "/piece-2.csv"}).exitCode, 0);
  const CliResult summary = RunCli({"summarize", d + "/sweep.csv", "--by", "migration"});
  const CliResult runSummary = RunCli({"summarize", d + "/run.csv"});
  ASSERT_EQ(summary.exitCode, 0) << summary.err;
  ASSERT_EQ(runSummary.exitCode, 0) << runSummary.err;

  for (const char* suffix : kSuffixes) {
    SCOPED_TRACE(suffix);
    const std::string s = suffix;
    const std::string zst = s == ".zst" ? "zst" : "gz";
    // run
    ASSERT_EQ(RunCli(Appended(run, {"--output", d + "/run.csv" + s})).exitCode, 0);
    ASSERT_EQ(RunCli(Appended(run, {"--per-group", "--output", d + "/groups.csv" + s})).exitCode, 0);
    ExpectSameText(d + "/run.csv" + s, d + "/run.csv");
    ExpectSameText(d + "/groups.csv" + s, d + "/groups.csv");
    EXPECT_TRUE(fs::exists(d + "/run.csv" + s + ".toml"));
    // sweep, its per-group trajectories compressed on request
    const std::string traj = d + "/traj-" + zst;
    const CliResult sweep = RunCli(Appended(kSweep, {"--output", d + "/sweep.csv" + s, "--per-group", "--trajectories",
                                                     traj, "--trajectories-compression", zst}));
    ASSERT_EQ(sweep.exitCode, 0) << sweep.err;
    ExpectSameText(d + "/sweep.csv" + s, d + "/sweep.csv");
    EXPECT_TRUE(fs::exists(d + "/sweep.csv" + s + ".toml"));
    for (int task = 1; task <= 6; ++task) {
      const std::string name = "/task-" + std::to_string(task) + ".csv";
      ExpectSameText(traj + name + s, d + "/traj" + name);
    }
    EXPECT_TRUE(Contains(Bytes(traj + "/experiment.toml"), "trajectories-compression = \"" + zst + "\""));
    // summarize reads them, and writes compressed
    EXPECT_EQ(RunCli({"summarize", d + "/sweep.csv" + s, "--by", "migration"}).out, summary.out);
    EXPECT_EQ(RunCli({"summarize", d + "/run.csv" + s}).out, runSummary.out);
    ASSERT_EQ(
        RunCli({"summarize", d + "/sweep.csv" + s, "--by", "migration", "--output", d + "/summary.csv" + s}).exitCode,
        0);
    EXPECT_TRUE(Text(d + "/summary.csv" + s) == summary.out);
    // merge reads compressed pieces and writes compressed
    for (const char* shard : {"1/2", "2/2"}) {
      const std::string piece = d + "/piece-" + std::string(1, shard[0]) + ".csv" + s;
      ASSERT_EQ(RunCli(Appended(kSweep, {"--shard", shard, "--output", piece})).exitCode, 0);
    }
    const CliResult merged = RunCli({"merge", d + "/merged.csv" + s, d + "/piece-1.csv" + s, d + "/piece-2.csv" + s});
    ASSERT_EQ(merged.exitCode, 0) << merged.err;
    ExpectSameText(d + "/merged.csv" + s, d + "/merged.csv");
    EXPECT_TRUE(Contains(Bytes(d + "/merged.csv" + s + ".toml"), "status = \"complete\""));
  }
}

// The same sweep compressed is the same bytes however its rows arrived: in one go, or
// rows interrupted and resumed (the rows after a resumption are another stream until the
// finished file is written again in task order).
TEST(CompressedOutputs, AFinishedSweepIsTheSameBytesHoweverItRan) {
  const std::string d = Folder("compressed-same-bytes");
  for (const char* suffix : kSuffixes) {
    SCOPED_TRACE(suffix);
    const std::string whole = d + "/whole.csv" + suffix;
    const std::string pieces = d + "/pieces.csv" + suffix;
    ASSERT_EQ(RunCli(Appended(kSweep, {"--output", whole})).exitCode, 0);
    // The first three tasks written whole as one stream, then the rest on resuming.
    Args first = kSweep;
    first[8] = "0";  // --migration 0: the first three tasks
    ASSERT_EQ(RunCli(Appended(first, {"--output", d + "/first.csv", "--force"})).exitCode, 0);
    std::FILE* file = std::fopen(pieces.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    study::StreamEncoder encoder(CompressionOf(pieces));
    ASSERT_TRUE(encoder.Write(file, Bytes(d + "/first.csv"), study::StreamEncoder::Flush::End));
    ASSERT_EQ(std::fclose(file), 0);
    std::error_code ignored;
    fs::copy_file(whole + ".toml", pieces + ".toml", fs::copy_options::overwrite_existing, ignored);
    const CliResult resumed = RunCli(Appended(kSweep, {"--output", pieces, "--resume"}));
    ASSERT_EQ(resumed.exitCode, 0) << resumed.err;
    EXPECT_TRUE(Contains(resumed.err, "resuming: 3 of 6 tasks are already in")) << resumed.err;
    EXPECT_TRUE(Bytes(pieces) == Bytes(whole));
  }
}

// A damaged compressed input is refused by every reader, naming the file: cut short, or
// corrupt. (--resume takes a cut file as a killed sweep's: see the next test.)
TEST(CompressedOutputs, EveryReaderRefusesADamagedCompressedFileNamingIt) {
  const std::string d = Folder("compressed-damaged");
  for (const char* suffix : kSuffixes) {
    const std::string s = suffix;
    const std::string good = d + "/good.csv" + s;
    ASSERT_EQ(RunCli(Appended(kSweep, {"--output", good})).exitCode, 0);
    const std::string bytes = Bytes(good);
    std::string corrupt = bytes;
    corrupt[bytes.size() / 2] = static_cast<char>(corrupt[bytes.size() / 2] ^ 0x10);
    // Corrupt data is found where it is decoded, or where the stream's checksum is checked:
    // rows decoded from it before then may already be refused as rows.
    const std::vector<std::pair<std::string, std::string>> damages = {
        {bytes.substr(0, bytes.size() - 9), "the file was cut short"},
        {corrupt, ""},
    };
    for (const auto& [damaged, message] : damages) {
      SCOPED_TRACE(s + ": " + message);
      const std::string path = d + "/damaged.csv" + s;
      PutBytes(path, damaged);
      fs::copy_file(good + ".toml", path + ".toml", fs::copy_options::overwrite_existing);
      const std::vector<Args> readers = {
          {"summarize", path},
          {"merge", d + "/merged.csv", path},
      };
      for (const Args& reader : readers) {
        const CliResult r = RunCli(reader);
        EXPECT_NE(r.exitCode, 0) << reader[0];
        EXPECT_TRUE(Contains(r.err, path + ": ") && Contains(r.err, message)) << reader[0] << ": " << r.err;
        EXPECT_EQ(r.out, "") << reader[0];
      }
      EXPECT_FALSE(fs::exists(d + "/merged.csv"));
    }
    // A resumed sweep refuses corrupt data rather than take it for a cut.
    const std::string path = d + "/resumed.csv" + s;
    PutBytes(path, corrupt);
    fs::copy_file(good + ".toml", path + ".toml", fs::copy_options::overwrite_existing);
    const CliResult r = RunCli(Appended(kSweep, {"--output", path, "--resume"}));
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(Contains(r.err, "--resume " + path + ": ")) << r.err;
    EXPECT_TRUE(Bytes(path) == corrupt);
  }
}

// A resumed sweep checks the compressed trajectory of every task its summary holds: one
// cut short, corrupt or of the other format is no whole trajectory.
TEST(CompressedOutputs, AResumedSweepRefusesACompressedTrajectoryThatIsNotWhole) {
  for (const char* suffix : kSuffixes) {
    const std::string s = suffix;
    const std::string d = Folder("compressed-trajectory-resume");
    const Args sweep = Appended(
        kSweep, {"--trajectories", d + "/traj", "--trajectories-compression", s.substr(1), "--output", d + "/s.csv"});
    ASSERT_EQ(RunCli(sweep).exitCode, 0);
    const std::string task = d + "/traj/task-2.csv" + s;
    const std::string bytes = Bytes(task);
    std::string corrupt = bytes;
    corrupt[bytes.size() / 2] = static_cast<char>(corrupt[bytes.size() / 2] ^ 0x10);
    const std::vector<std::pair<const char*, std::string>> damages = {
        {"cut", bytes.substr(0, bytes.size() - 5)},
        {"corrupt", corrupt},
        {"plain", Bytes(d + "/s.csv")},
    };
    for (const auto& [what, damaged] : damages) {
      SCOPED_TRACE(s + " " + what);
      PutBytes(task, damaged);
      const CliResult r = RunCli(Appended(sweep, {"--resume"}));
      EXPECT_EQ(r.exitCode, 2);
      EXPECT_TRUE(Contains(r.err, "task 2, but its trajectory " + task + " is missing or not whole")) << r.err;
    }
    PutBytes(task, bytes);
    EXPECT_EQ(RunCli(Appended(sweep, {"--resume"})).exitCode, 0);
  }
}

// The whole rows of a file being written, as far as they can be read now.
size_t RowsSoFar(const std::string& path) {
  study::StreamDecoder in;
  if (!in.Open(path)) return 0;
  std::string text;
  char chunk[1 << 14];
  while (const size_t got = in.Read(chunk, sizeof chunk)) text.append(chunk, got);
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

// kill -9 leaves a compressed summary cut inside its stream and trajectories half written;
// --resume keeps the whole rows, runs the rest, and ends with the bytes of the sweep that
// was never stopped, its trajectories those of the plain sweep.
TEST(CompressedOutputs, ASweepKilledMidWriteResumesToTheUninterruptedSweep) {
  const std::string d = Folder("compressed-killed");
  const Args sweep{"sweep", "--agents", "100", "--groups", "5",  "--generations", "3000",          "--replicates",
                   "24",    "--jobs",   "2",   "--every",  "50", "--per-group",   "--trajectories"};
  ASSERT_EQ(RunCli(Appended(sweep, {d + "/traj", "--output", d + "/plain.csv"})).exitCode, 0);
  const std::string expected = Bytes(d + "/plain.csv");
  for (const char* suffix : kSuffixes) {
    SCOPED_TRACE(suffix);
    const std::string s = suffix;
    const std::string out = d + "/killed.csv" + s;
    const std::string traj = d + "/traj" + s;
    const Args args = Appended(sweep, {traj, "--trajectories-compression", s.substr(1), "--output", out});
    ChildGuard child(StartCli(args, d + "/stdout", d + "/stderr"));
    ASSERT_GT(child.pid(), 0);
    // The header and three rows, then killed while the other tasks run.
    for (int wait = 0; wait < 12000 && RowsSoFar(out) < 4; ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(child.pid(), SIGKILL);
    child.Wait();
    std::string text;
    const auto problem = study::ReadWholeText(out, text);
    ASSERT_TRUE(problem) << "the sweep ended before it was killed";
    EXPECT_TRUE(Contains(*problem, out + ": ") && Contains(*problem, "the file was cut short")) << *problem;
    const size_t rowsBefore = RowsSoFar(out) - 1;
    ASSERT_GE(rowsBefore, 3u);
    ASSERT_LT(rowsBefore, 24u);

    const CliResult resumed = RunCli(Appended(args, {"--resume"}));
    ASSERT_EQ(resumed.exitCode, 0) << resumed.err;
    EXPECT_TRUE(Contains(resumed.err, "resuming: " + std::to_string(rowsBefore) + " of 24 tasks")) << resumed.err;
    EXPECT_TRUE(Text(out) == expected);
    // Written again as one whole stream, as a sweep that was never stopped leaves it.
    std::FILE* file = std::fopen((d + "/once" + s).c_str(), "wb");
    ASSERT_NE(file, nullptr);
    study::StreamEncoder once(CompressionOf(out));
    ASSERT_TRUE(once.Write(file, expected, study::StreamEncoder::Flush::End));
    ASSERT_EQ(std::fclose(file), 0);
    EXPECT_TRUE(Bytes(out) == Bytes(d + "/once" + s));
    for (int task = 1; task <= 24; ++task) {
      const std::string name = "/task-" + std::to_string(task) + ".csv";
      ExpectSameText(traj + name + s, d + "/traj" + name);
    }
    for (const auto& entry : fs::directory_iterator(traj)) {
      EXPECT_FALSE(entry.path().string().ends_with(".part")) << entry.path();
    }
  }
}

// The record of a compressed result is its name with .toml added, and a later writer of
// the plain name is not held up by it.
TEST(CompressedOutputs, TheRecordSitsBesideUnderTheCompressedName) {
  const std::string d = Folder("compressed-record");
  for (const char* suffix : kSuffixes) {
    const std::string out = d + "/run.csv" + suffix;
    ASSERT_EQ(RunCli({"run", "--generations", "5", "--output", out}).exitCode, 0);
    EXPECT_TRUE(Contains(Bytes(out + ".toml"), "status = \"complete\"")) << suffix;
    // Replaced only with --force, as any result.
    const CliResult again = RunCli({"run", "--generations", "5", "--output", out});
    EXPECT_EQ(again.exitCode, 2);
    EXPECT_TRUE(Contains(again.err, out + ": the file exists; add --force")) << again.err;
  }
  EXPECT_EQ(RunCli({"run", "--generations", "5", "--output", d + "/run.csv"}).exitCode, 0);
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(d)) names.insert(entry.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"run.csv", "run.csv.toml", "run.csv.gz", "run.csv.gz.toml", "run.csv.zst",
                                          "run.csv.zst.toml"}));
}

TEST(CompressedOutputs, TrajectoriesCompressionIsChecked) {
  const std::vector<std::pair<Args, std::string>> cases = {
      {{"--trajectories-compression", "gz"}, "--trajectories-compression needs --trajectories DIR"},
      {{"--trajectories-compression", "bz2", "--trajectories", ScratchPath("never")},
       "--trajectories-compression: bz2 not in {none,gz,zst}"},
  };
  for (const auto& [more, message] : cases) {
    const CliResult r = RunCli(Appended(kSweep, more));
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(Contains(r.err, message)) << r.err;
  }
}

}  // namespace
}  // namespace vantorel::testing

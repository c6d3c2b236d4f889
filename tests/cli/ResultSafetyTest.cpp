// Results that cannot be lost or mixed: existing results are kept unless the user says
// otherwise, one writer at a time, a record beside every result that reproduces it, and
// nothing that looks complete after a failed write.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "CliProcess.h"

namespace vantorel::testing {
namespace {

namespace fs = std::filesystem;

const Args kSmallSweep{"sweep", "--agents", "40",     "--groups",  "4",  "--generations", "30", "--replicates",
                       "3",     "--tax",    "on,off", "--burn-in", "10", "--jobs",        "1"};
const Args kSmallRun{"run", "--agents", "40", "--groups", "4", "--generations", "30"};

void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

TEST(ResultSafety, AnExistingResultIsKeptUnlessTheUserSaysResumeOrForce) {
  struct Case {
    Args command;
    std::string advice;
  };
  for (const Case& c : {Case{kSmallSweep, "add --resume to continue it or --force to replace it"},
                        Case{kSmallRun, "add --force to replace it"}}) {
    const std::string out = ScratchPath(c.command[0] + "-kept.csv");
    Write(out, "precious\n");
    const CliResult refused = RunCli(Appended(c.command, {"--output", out}));
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_NE(refused.err.find(c.advice), std::string::npos) << refused.err;
    EXPECT_EQ(ReadFile(out), "precious\n");
    const CliResult forced = RunCli(Appended(c.command, {"--output", out, "--force"}));
    ASSERT_EQ(forced.exitCode, 0) << forced.err;
    EXPECT_NE(ReadFile(out), "precious\n");
    EXPECT_NE(ReadFile(out + ".toml").find("status = \"complete\""), std::string::npos);
  }
}

TEST(ResultSafety, ARecordReproducesItsResultByteForByte) {
  for (const Args& command : {kSmallSweep, Appended(kSmallRun, {"--switch", "10:seg=on", "--runs", "2"})}) {
    const std::string first = ScratchPath(command[0] + "-first.csv");
    const std::string again = ScratchPath(command[0] + "-again.csv");
    ASSERT_EQ(RunCli(Appended(command, {"--output", first})).exitCode, 0);
    // Rows go out as tasks finish: one job on both sides keeps them in the same order.
    const CliResult rerun = RunCli(Appended({command[0], "--config", first + ".toml", "--output", again},
                                            command[0] == "sweep" ? Args{"--jobs", "1"} : Args{}));
    ASSERT_EQ(rerun.exitCode, 0) << rerun.err;
    EXPECT_EQ(ReadFile(again), ReadFile(first));
    // The identity is the experiment's, not the run's: the same in both records.
    const auto identity = [](const std::string& record) { return record.substr(record.find("identity = ")); };
    EXPECT_EQ(identity(ReadFile(again + ".toml")).substr(0, 48), identity(ReadFile(first + ".toml")).substr(0, 48));
  }
}

TEST(ResultSafety, ExperimentFileOptionsYieldToTheCommandLine) {
  const std::string study = ScratchPath("study.toml");
  Write(study,
        "generations = 30\nagents = 40\ngroups = 4\ntax = [\"on\", \"off\"]\nreplicates = 2\nrng = \"minstd\"\n"
        "case = [\"war=0.1\", \"war=0.5,migration=0\", \"war=1\"]\n");
  const CliResult fromFile = RunCli({"sweep", "--config", study, "--replicates", "1", "--dry-run"});
  ASSERT_EQ(fromFile.exitCode, 0) << fromFile.err;
  EXPECT_EQ(fromFile.out, "6\n");  // three cases, two tax values, one replicate
  Write(study, "generations = 30\nmigrtion = 0.1\n");
  const CliResult typo = RunCli({"sweep", "--config", study, "--dry-run"});
  EXPECT_EQ(typo.exitCode, 2);
  EXPECT_NE(typo.err.find(":2: unknown key migrtion (did you mean migration?)"), std::string::npos) << typo.err;
}

// A device is written into, never replaced by a renamed file, and gets no record or lock.
TEST(ResultSafety, ADeviceOutputIsWrittenIntoAndLeftADevice) {
  for (const Args& command : {kSmallSweep, kSmallRun}) {
    const CliResult r = RunCli(Appended(command, {"--output", "/dev/null"}));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_FALSE(fs::exists("/dev/null.toml"));
    EXPECT_FALSE(fs::exists("/dev/null.lock"));
  }
}

TEST(ResultSafety, TheSummaryCannotLieInTheTrajectoryFolder) {
  const std::string dir = ScratchPath("trajectories-here");
  const CliResult r = RunCli(Appended(kSmallSweep, {"--trajectories", dir, "--output", dir + "/task-1.csv"}));
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("lies in the trajectory folder"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir));
}

TEST(ResultSafety, ASecondWriterIsRefusedAndTheFirstFinishesUntouched) {
  const std::string out = ScratchPath("two-writers.csv");
  // Tasks long enough to be still running when the second writer comes.
  const Args longSweep = {"sweep", "--agents", "100", "--groups", "5", "--generations", "2000000", "--replicates",
                          "2",     "--jobs",   "1",   "--output", out};
  const int first = StartCli(longSweep, ScratchPath("first.out"), ScratchPath("first.err"));
  ASSERT_GT(first, 0);
  for (int wait = 0; wait < 6000 && !fs::exists(out + ".toml"); ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const CliResult second = RunCli(Appended(longSweep, {"--resume"}));
  EXPECT_EQ(second.exitCode, 2);
  EXPECT_NE(second.err.find("is in use by process " + std::to_string(first)), std::string::npos) << second.err;
  kill(first, SIGINT);
  EXPECT_EQ(WaitCli(first), 130);
  const std::string record = ReadFile(out + ".toml");
  EXPECT_NE(record.find("status = \"interrupted with 0 of 2 tasks written\""), std::string::npos) << record;
  EXPECT_EQ(Lines(ReadFile(out)).size(), 1u);  // the header, whole
  EXPECT_FALSE(fs::exists(out + ".lock"));
}

// A run onto a full file system fails at once and leaves the final path as it was. Needs
// a small file system of its own, which only a privileged test may mount.
TEST(ResultSafety, ARunOntoAFullDiskFailsAndKeepsTheOldFile) {
  const std::string dir = ScratchPath("tiny-disk");
  fs::create_directories(dir);
  if (mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") != 0) GTEST_SKIP() << "cannot mount a small tmpfs here";
  const std::string out = dir + "/run.csv";
  Write(out, "old\n");
  const CliResult r = RunCli(
      {"run", "--agents", "40", "--groups", "4", "--generations", "100000", "--per-group", "--output", out, "--force"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("could not be written completely"), std::string::npos) << r.err;
  EXPECT_EQ(ReadFile(out), "old\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);  // no temporary left
  umount(dir.c_str());
}

}  // namespace
}  // namespace vantorel::testing

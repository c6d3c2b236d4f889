// Every writer guarded the same way, tried with real processes and files: one writer per
// file whatever name reaches it, no result or input replaced unless the user says so,
// lock files that are never followed or written through, trajectory folders that hold one
// experiment, and records that say how the writing ended.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <functional>
#include <thread>

#include "CliProcess.h"

namespace vantorel::testing {
namespace {

namespace fs = std::filesystem;

void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

const Args kSmallSweep{"sweep", "--agents", "40",     "--groups",  "4",  "--generations", "30", "--replicates",
                       "3",     "--tax",    "on,off", "--burn-in", "10", "--jobs",        "1"};
const Args kSmallRun{"run", "--agents", "40", "--groups", "4", "--generations", "30"};
// Tasks long enough to be still running while the test does what it must.
Args LongSweep(const std::string& out) {
  return {"sweep", "--agents", "100", "--groups", "5", "--generations", "2000000", "--replicates",
          "2",     "--jobs",   "1",   "--output", out};
}

// Waits (polling, with no assertion on the time taken) until `path` exists and holds
// something: a sweep creates its summary a moment before it writes the header, and a
// writer killed in that moment leaves an empty file that no merge takes.
void AwaitFile(const std::string& path) {
  const auto written = [&] {
    std::error_code missing;
    return fs::file_size(path, missing) > 0 && !missing;
  };
  for (int wait = 0; wait < 6000 && !written(); ++wait) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// A fresh folder of the test's own.
std::string Folder(const std::string& name) {
  const std::string dir = ScratchPath(name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Item: a sweep writing real.csv, and the same sweep told to --resume link.csv, a link to
// real.csv. Through either kind of link the second writer meets the first one's lock.
TEST(WriterGuard, ASecondWriterThroughALinkIsRefused) {
  struct Case {
    const char* name;
    bool hard;
  };
  for (const Case& c : {Case{"symbolic", false}, Case{"hard", true}}) {
    SCOPED_TRACE(c.name);
    const std::string dir = Folder(std::string("link-") + c.name);
    const std::string real = dir + "/real.csv";
    const std::string link = dir + "/link.csv";
    const int first = StartCli(LongSweep(real), dir + "/first.out", dir + "/first.err");
    ASSERT_GT(first, 0);
    AwaitFile(real + ".toml");
    AwaitFile(real);
    if (c.hard) {
      fs::create_hard_link(real, link);
      fs::copy_file(real + ".toml", link + ".toml");  // so that --resume finds the same experiment
    } else {
      fs::create_symlink(real, link);
      fs::create_symlink(real + ".toml", link + ".toml");
    }
    const CliResult second = RunCli(Appended(LongSweep(link), {"--resume"}));
    EXPECT_EQ(second.exitCode, 2);
    EXPECT_TRUE(Contains(second.err, "in use by process " + std::to_string(first)) ||
                Contains(second.err, "being written by another process"))
        << second.err;
    kill(first, SIGINT);
    EXPECT_EQ(WaitCli(first), 130);
    const auto lines = Lines(ReadFile(real));
    ASSERT_EQ(lines.size(), 1u);  // the header alone, whole: nothing of the second writer
    EXPECT_TRUE(lines[0].starts_with("task,"));
    EXPECT_TRUE(Contains(ReadFile(real + ".toml"), "status = \"interrupted with 0 of 2 tasks written\""));
  }
}

// No command replaces a result or one of its inputs unless told to, through any name; and
// a folder as an output is refused before any work.
class Replacing : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = Folder("replacing");
    ASSERT_EQ(RunCli(Appended(kSmallSweep, {"--output", dir_ + "/s.csv"})).exitCode, 0);
  }
  static std::string dir_;
};
std::string Replacing::dir_;

TEST_F(Replacing, IsRefusedAndLeavesEveryFileAsItWas) {
  const std::string d = dir_;
  fs::create_symlink(d + "/s.csv", d + "/s-link.csv");
  Write(d + "/other.csv", "precious\n");
  Write(d + "/exp.toml", "generations = 30\nagents = 40\ngroups = 4\n");
  fs::create_directories(d + "/folder");
  Write(d + "/piece-copy.csv", ReadFile(d + "/s.csv"));
  Write(d + "/piece-copy.csv.toml", ReadFile(d + "/s.csv.toml"));
  struct Case {
    Args command;
    std::string message;
  };
  const Case cases[] = {
      {{"summarize", d + "/s.csv", "--by", "tax", "--output", d + "/s.csv"}, "is also the input"},
      {{"summarize", d + "/s.csv", "--by", "tax", "--output", d + "/s-link.csv", "--force"}, "is also the input"},
      {{"summarize", d + "/s.csv", "--by", "tax", "--output", d + "/s.csv.toml"}, "the file exists; add --force"},
      {{"summarize", d + "/s.csv", "--by", "tax", "--output", d + "/other.csv"}, "the file exists; add --force"},
      {{"summarize", d + "/s.csv", "--by", "tax", "--output", d + "/folder", "--force"}, "is a folder"},
      {Appended(kSmallSweep, {"--config", d + "/exp.toml", "--output", d + "/exp", "--force"}), "is also the input"},
      {Appended(kSmallRun, {"--config", d + "/exp.toml", "--output", d + "/exp", "--force"}), "is also the input"},
      {{"run", "--generations", "50000", "--output", d + "/folder", "--force"}, "is a folder"},
      {Appended(kSmallSweep, {"--output", d + "/folder", "--force"}), "is a folder"},
      {{"merge", d + "/other.csv", d + "/piece-copy.csv"}, "the file exists; add --force"},
      {{"merge", d + "/folder", d + "/piece-copy.csv"}, "is a folder"},
      {{"merge", d + "/s.csv.toml", d + "/s.csv", "--force"}, "is also the input"},
  };
  const auto snapshot = [&] {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& entry : fs::recursive_directory_iterator(d)) {
      const std::string kind = entry.is_symlink() ? "link" : entry.is_directory() ? "folder" : ReadFile(entry.path());
      files.emplace_back(entry.path().string(), kind);
    }
    std::sort(files.begin(), files.end());
    return files;
  };
  const auto before = snapshot();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command[0] + " " + c.command.back());
    const CliResult r = RunCli(c.command);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(Contains(r.err, c.message)) << r.err;
    EXPECT_EQ(snapshot(), before);
  }
}

TEST_F(Replacing, WithForceAnUnrelatedResultIsReplacedAndAMergeMayStillGoIntoAPiece) {
  const std::string d = Folder("replacing-force");
  fs::copy_file(dir_ + "/s.csv", d + "/s.csv");
  fs::copy_file(dir_ + "/s.csv.toml", d + "/s.csv.toml");
  Write(d + "/table.csv", "old\n");
  const CliResult summary = RunCli({"summarize", d + "/s.csv", "--by", "tax", "--output", d + "/table.csv", "--force"});
  ASSERT_EQ(summary.exitCode, 0) << summary.err;
  EXPECT_TRUE(ReadFile(d + "/table.csv").starts_with("tax,rows,"));
  // The merge's own output among its pieces: read whole before it is replaced.
  const CliResult merged = RunCli({"merge", d + "/s.csv", d + "/s.csv"});
  ASSERT_EQ(merged.exitCode, 0) << merged.err;
  EXPECT_EQ(ReadFile(d + "/s.csv"), ReadFile(dir_ + "/s.csv"));
}

// What is found at a lock path is never followed, written through or removed.
TEST(WriterGuard, ALockPathThatIsNotALockFileIsRefusedAndLeftAsItIs) {
  enum class Thing { Link, DanglingLink, Fifo };
  struct Case {
    const char* name;
    Thing thing;
    bool folder;  // the lock of a trajectory folder, not of an output file
  };
  for (const Case& c : {Case{"link", Thing::Link, false}, Case{"dangling link", Thing::DanglingLink, false},
                        Case{"fifo", Thing::Fifo, false}, Case{"folder link", Thing::Link, true},
                        Case{"folder fifo", Thing::Fifo, true}}) {
    SCOPED_TRACE(c.name);
    const std::string d = Folder("lock-path");
    const std::string out = d + "/v.csv";
    const std::string lock = c.folder ? d + "/traj/.vantorel.lock" : out + ".lock";
    if (c.folder) fs::create_directories(d + "/traj");
    Write(d + "/victim", "victim\n");
    if (c.thing == Thing::Link) fs::create_symlink(d + "/victim", lock);
    if (c.thing == Thing::DanglingLink) fs::create_symlink(d + "/created", lock);
    if (c.thing == Thing::Fifo) {
      ASSERT_EQ(mkfifo(lock.c_str(), 0600), 0);
    }
    for (const Args& command : {Appended(kSmallSweep, {"--output", out}), Appended(kSmallRun, {"--output", out})}) {
      if (c.folder && command[0] == "run") continue;
      const CliResult r = RunCli(c.folder ? Appended(command, {"--trajectories", d + "/traj"}) : command);
      EXPECT_EQ(r.exitCode, 2);
      EXPECT_TRUE(Contains(r.err, "is not a lock file")) << r.err;
    }
    EXPECT_EQ(ReadFile(d + "/victim"), "victim\n");
    EXPECT_FALSE(fs::exists(d + "/created"));
    const auto status = fs::symlink_status(lock);
    EXPECT_EQ(status.type(), c.thing == Thing::Fifo ? fs::file_type::fifo : fs::file_type::symlink);
  }
}

// A trajectory folder holds one experiment's files, and --resume trusts no task whose
// trajectory is not there whole.
TEST(WriterGuard, ForceClearsTheTrajectoriesAnEarlierSweepWroteAndNothingElse) {
  const std::string d = Folder("trajectory-force");
  const std::string traj = d + "/traj";
  ASSERT_EQ(RunCli(Appended(kSmallSweep, {"--trajectories", traj, "--output", d + "/a.csv"})).exitCode, 0);
  ASSERT_TRUE(fs::exists(traj + "/task-6.csv"));
  Write(traj + "/notes.txt", "mine\n");
  // What stopped writers leave: a temporary file, and an older version's partial file.
  Write(traj + "/task-3.csv.gz.tmp-Xy3kQz", "cut");
  Write(traj + "/task-4.csv.part", "cut");
  Write(traj + "/task-5.csv.tmp-notes", "mine\n");  // not a name a writer makes
  // Another experiment of two tasks, forced into the same folder.
  const Args other{"sweep", "--agents",     "40", "--groups", "4", "--generations",
                   "20",    "--replicates", "2",  "--jobs",   "1"};
  const CliResult r = RunCli(Appended(other, {"--trajectories", traj, "--output", d + "/b.csv", "--force"}));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(traj)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"experiment.toml", "notes.txt", "task-1.csv", "task-2.csv",
                                             "task-5.csv.tmp-notes"}));
  EXPECT_EQ(ReadFile(traj + "/experiment.toml"), ReadFile(d + "/b.csv.toml"));
}

TEST(WriterGuard, ResumeRefusesATaskWhoseTrajectoryIsNotWhole) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> damage;
  };
  const Case cases[] = {
      {"deleted", [](const std::string& path) { fs::remove(path); }},
      {"garbage", [](const std::string& path) { Write(path, "garbage\n"); }},
      {"cut", [](const std::string& path) { fs::resize_file(path, fs::file_size(path) - 3); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string d = Folder("trajectory-resume");
    const Args sweep = Appended(kSmallSweep, {"--trajectories", d + "/traj", "--output", d + "/s.csv"});
    ASSERT_EQ(RunCli(sweep).exitCode, 0);
    c.damage(d + "/traj/task-2.csv");
    const std::string record = ReadFile(d + "/s.csv.toml");
    const CliResult r = RunCli(Appended(sweep, {"--resume"}));
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(Contains(r.err, "task 2, but its trajectory")) << r.err;
    EXPECT_EQ(ReadFile(d + "/s.csv.toml"), record);  // not called complete again
  }
}

// The record says how the writer ended, whichever signal ended it; a record left
// "running" by a killed writer is read as interrupted.
TEST(WriterGuard, TheRecordSaysHowASignalledSweepEnded) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    const std::string d = Folder("signalled");
    const std::string out = d + "/s.csv";
    const int pid = StartCli(LongSweep(out), d + "/out", d + "/err");
    ASSERT_GT(pid, 0);
    AwaitFile(out);
    kill(pid, signal);
    EXPECT_EQ(WaitCli(pid), 130);
    EXPECT_TRUE(Contains(ReadFile(out + ".toml"), "status = \"interrupted with 0 of 2 tasks written\""));
    EXPECT_FALSE(fs::exists(out + ".lock"));
  }
}

TEST(WriterGuard, AKilledWritersRecordIsReadAsInterrupted) {
  const std::string d = Folder("killed");
  const std::string out = d + "/s.csv";
  const int pid = StartCli(LongSweep(out), d + "/out", d + "/err");
  ASSERT_GT(pid, 0);
  AwaitFile(out);
  kill(pid, SIGKILL);
  WaitCli(pid);
  ASSERT_TRUE(Contains(ReadFile(out + ".toml"), "status = \"running\""));
  // Resumed with fewer generations would be another experiment: the same sweep, stopped
  // again at once by a dry run that only reads.
  const CliResult resumed = RunCli(Appended(LongSweep(out), {"--resume", "--dry-run"}));
  EXPECT_EQ(resumed.exitCode, 0) << resumed.err;
  EXPECT_TRUE(Contains(resumed.err,
                       "says \"running\", but no process holds its lock: the sweep that wrote it was "
                       "interrupted"))
      << resumed.err;
  const CliResult merged = RunCli({"merge", d + "/merged.csv", out});
  EXPECT_EQ(merged.exitCode, 0) << merged.err;
  EXPECT_TRUE(Contains(ReadFile(d + "/merged.csv.toml"), "status = \"incomplete: 0 of 2 tasks\""));
}

// When the record cannot be written, the result is not left looking finished: no output
// appears (not even an empty one that would then need --force).
TEST(WriterGuard, AResultWhoseRecordCannotBeWrittenIsNotLeftBehind) {
  const std::string d = Folder("long-names");
  // The output's name and its lock fit in a file name of 255 bytes; its record's
  // temporary name (NAME.toml.tmp-XXXXXX) does not.
  const std::string name = d + "/" + std::string(242 - 4, 'r') + ".csv";
  for (const Args& command : {kSmallRun, kSmallSweep}) {
    SCOPED_TRACE(command[0]);
    const CliResult r = RunCli(Appended(command, {"--output", name}));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(Contains(r.err, "the record could not be written")) << r.err;
    EXPECT_TRUE(fs::is_empty(d)) << fs::directory_iterator(d)->path();
  }
}

// A sweep that fills its disk fails, and its record says so rather than "running": when
// no new record can be made, the old one is rewritten in place. Needs a small file system
// of its own, which only a privileged test may mount.
TEST(WriterGuard, ASweepOntoAFullDiskLeavesARecordThatSaysItFailed) {
  const std::string dir = Folder("tiny-disk-sweep");
  if (mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") != 0) GTEST_SKIP() << "cannot mount a small tmpfs here";
  const std::string out = dir + "/s.csv";
  const CliResult r = RunCli({"sweep", "--agents", "40", "--groups", "8", "--generations", "4000", "--replicates", "4",
                              "--jobs", "1", "--per-group", "--trajectories", dir + "/traj", "--output", out});
  EXPECT_EQ(r.exitCode, 1);
  const std::string record = ReadFile(out + ".toml");
  EXPECT_TRUE(Contains(record, "status = \"failed: ")) << record;
  umount(dir.c_str());
}

// A merged record stays readable whatever the pieces are called.
TEST(WriterGuard, AMergedRecordReadsBackWithQuotesInThePiecesNames) {
  const std::string d = Folder("quoted \"names\" [x]");
  const std::string piece = d + "/piece \"1\" = 'a'.csv";
  ASSERT_EQ(RunCli(Appended(kSmallSweep, {"--output", piece})).exitCode, 0);
  const std::string merged = d + "/merged.csv";
  ASSERT_EQ(RunCli({"merge", merged, piece}).exitCode, 0);
  const CliResult again = RunCli({"sweep", "--config", merged + ".toml", "--dry-run"});
  EXPECT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(again.out, "6\n");
  // Into a device: written into, no record beside it.
  const CliResult device = RunCli({"merge", "/dev/null", piece});
  EXPECT_EQ(device.exitCode, 0) << device.err;
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  EXPECT_FALSE(fs::exists("/dev/null.toml"));
}

}  // namespace
}  // namespace vantorel::testing

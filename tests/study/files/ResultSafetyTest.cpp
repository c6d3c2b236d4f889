// Result files are complete or absent, created with the user's umask, and written by
// one process at a time.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "AtomicFile.h"
#include "OutputLock.h"
#include "ScratchFolder.h"

namespace vantorel::study {
namespace {

namespace fs = std::filesystem;

// Each test works in a scratch folder and judges the code from outside: it reads the target back,
// counts the folder's entries and looks at what the error names. The atomic-file tests take a
// write to its commit, its abandonment or its failure. The lock tests fork a child, so that two
// processes really meet at one lock path. The child reports through its exit status alone, which
// the parent collects before going on.
class ScratchDir : public ScratchFolderTest {
 protected:
  // The count does not descend into subfolders, so one temporary left beside the target raises it
  // by one.
  size_t Entries() const { return static_cast<size_t>(std::distance(fs::directory_iterator(dir_), {})); }
};

using AtomicFileTest = ScratchDir;

TEST_F(AtomicFileTest, ReplacesTheFileOnlyWhenCommitted) {
  const std::string path = Path("result.csv");
  std::string error;
  ASSERT_TRUE(WriteFileAtomically(path, "old\n", error)) << error;
  {
    AtomicFile file(path);
    ASSERT_TRUE(file.Create(error)) << error;
    std::fputs("new\n", file.stream());
    // The flush moves the text out of the stdio buffer, so the next check shows that the bytes
    // went somewhere other than the target, not that they were still in memory.
    std::fflush(file.stream());
    EXPECT_EQ(Read(path), "old\n");  // not yet committed
  }                                  // abandoned
  EXPECT_EQ(Read(path), "old\n");
  EXPECT_EQ(Entries(), 1u);  // no temporary file left
  ASSERT_TRUE(WriteFileAtomically(path, "new\n", error)) << error;
  EXPECT_EQ(Read(path), "new\n");
}

TEST_F(AtomicFileTest, CreatesWithTheUmasksPermissions) {
  for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{002}}) {
    const mode_t old = umask(mask);
    std::string error;
    const std::string path = Path("mode.csv");
    ASSERT_TRUE(WriteFileAtomically(path, "x\n", error)) << error;
    umask(old);
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // Mask 022 gives 0666 & ~022 = 0644, 077 gives 0600 and 002 gives 0664. The file of the
    // previous round is still there, so the later masks also show that a replacement follows the
    // current umask and not the old file's mode.
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask) << "umask " << std::oct << mask;
  }
}

TEST_F(AtomicFileTest, AFailedRenameKeepsTheOldFileAndLeavesNoTemporary) {
  const std::string path = Path("sub");
  fs::create_directories(path + "/occupied");  // a non-empty folder cannot be replaced by a file
  std::string error;
  EXPECT_FALSE(WriteFileAtomically(path, "x\n", error));
  EXPECT_NE(error.find("sub"), std::string::npos) << error;
  EXPECT_TRUE(fs::is_directory(path));
  // The one entry is the folder `sub` itself.
  EXPECT_EQ(Entries(), 1u);
}

TEST_F(AtomicFileTest, AMissingFolderIsReported) {
  std::string error;
  EXPECT_FALSE(WriteFileAtomically(Path("missing/result.csv"), "x\n", error));
  EXPECT_NE(error.find("missing/result.csv"), std::string::npos) << error;
}

using OutputLockTest = ScratchDir;

TEST_F(OutputLockTest, ASecondWriterIsRefusedAndToldWhoHoldsTheLock) {
  const std::string lockPath = LockPathForFile(Path("summary.csv"));
  std::string error;
  auto first = OutputLock::Acquire(lockPath, "summary.csv", error);
  ASSERT_TRUE(first) << error;
  // Another process: the lock is per open file, so a child opening it anew is refused.
  const pid_t child = fork();
  if (child == 0) {
    std::string childError;
    // The parent holds the lock, so the refusal has to carry the child's getppid().
    const bool refused = !OutputLock::Acquire(lockPath, "summary.csv", childError) &&
                         childError.find("process " + std::to_string(getppid())) != std::string::npos;
    // Leaving by _exit keeps the child from returning into the test and from destroying its
    // inherited copy of `first`; releasing the lock is left to the parent.
    _exit(refused ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  first.reset();
  EXPECT_FALSE(fs::exists(lockPath));
  EXPECT_TRUE(OutputLock::Acquire(lockPath, "summary.csv", error)) << error;
}

TEST_F(OutputLockTest, ALockHeldByADeadProcessDoesNotBlock) {
  const std::string lockPath = LockPathForFolder(dir_.string());
  const pid_t child = fork();
  if (child == 0) {
    std::string childError;
    auto lock = OutputLock::Acquire(lockPath, "folder", childError);
    _exit(lock ? 0 : 1);  // dies holding it: no destructor runs
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(fs::exists(lockPath));  // left behind, but not held
  std::string error;
  // The leftover file alone does not count as a held lock: the system dropped the hold when the
  // child ended.
  EXPECT_TRUE(OutputLock::Acquire(lockPath, "folder", error)) << error;
}

}  // namespace
}  // namespace vantorel::study

// The one writer of results: an existing result or its record is replaced only when told
// to, a result and its record appear together or not at all, and a device is written
// into without a record.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ScratchFolder.h"
#include "StagedFiles.h"

namespace vantorel::study {
namespace {

namespace fs = std::filesystem;

using StagedFilesTest = ScratchFolderTest;

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Writes `rows` to `path` with its record, as a run does: claimed, streamed, then the
// record staged and both committed. Returns the refusal or failure, or "written".
std::string WriteResult(const std::string& path, bool force, const std::string& rows, const std::string& record) {
  StagedFiles files;
  if (!files.Claim({}, {{"--output", path, true}}, force) || !files.MayReplace()) return files.error();
  std::FILE* stream = files.Open("--output", path);
  if (stream == nullptr) return files.error();
  std::fputs(rows.c_str(), stream);
  if (!files.StageRecord(path, record) || !files.Commit()) return files.error();
  return "written";
}

TEST_F(StagedFilesTest, AnExistingResultOrRecordIsReplacedOnlyWithForce) {
  const std::string out = Path("run.csv");
  struct Case {
    bool rows;
    bool record;
    bool force;
    std::string outcome;
  };
  for (const Case& c : {
           Case{false, false, false, "written"},
           Case{true, false, false, "--output " + out + ": the file exists; add --force to replace it"},
           Case{false, true, false,
                "--output " + out + ": its record " + out + ".toml exists; add --force to replace it"},
           Case{true, true, true, "written"},
       }) {
    fs::remove(out);
    fs::remove(out + ".toml");
    if (c.rows) WriteText(out, "old rows\n");
    if (c.record) WriteText(out + ".toml", "old record\n");
    EXPECT_EQ(WriteResult(out, c.force, "new rows\n", "new record\n"), c.outcome);
    const bool written = c.outcome == "written";
    EXPECT_EQ(fs::exists(out) ? Read(out) : "", written ? "new rows\n" : c.rows ? "old rows\n" : "");
    EXPECT_EQ(fs::exists(out + ".toml") ? Read(out + ".toml") : "", written    ? "new record\n"
                                                                    : c.record ? "old record\n"
                                                                               : "");
    EXPECT_FALSE(fs::exists(out + ".lock")) << "the lock goes with the writer";
  }
}

TEST_F(StagedFilesTest, AResultWhoseRecordCannotBeStagedLeavesTheOldOneWhole) {
  // The result's name fits a file name of 255 bytes; its record's temporary name does not.
  const std::string out = Path(std::string(238, 'r') + ".csv");
  WriteText(out, "old rows\n");
  const std::string outcome = WriteResult(out, true, "new rows\n", "new record\n");
  EXPECT_TRUE(outcome.starts_with("the record could not be written: ")) << outcome;
  EXPECT_EQ(Read(out), "old rows\n");
  EXPECT_EQ(static_cast<size_t>(std::distance(fs::directory_iterator(dir_), {})), 1u) << "no temporary left";
}

TEST_F(StagedFilesTest, ADeviceIsWrittenIntoWithoutARecordOrLock) {
  StagedFiles files;
  ASSERT_TRUE(files.Claim({}, {{"--output", "/dev/null", true}}, false)) << files.error();
  ASSERT_TRUE(files.MayReplace()) << files.error();
  ASSERT_TRUE(files.Stage("--output", "/dev/null", "rows\n", Compression::Gzip)) << files.error();
  ASSERT_TRUE(files.Commit()) << files.error();
  EXPECT_FALSE(fs::exists("/dev/null.toml"));
  EXPECT_FALSE(fs::exists("/dev/null.lock"));
}

TEST_F(StagedFilesTest, AnOutputThatIsAnInputIsRefusedBeforeAnythingIsWritten) {
  const std::string input = Path("input.csv");
  WriteText(input, "rows\n");
  fs::create_symlink(input, Path("link.csv"));
  StagedFiles files;
  EXPECT_FALSE(files.Claim({{"--config", input}}, {{"--output", Path("link.csv"), false}}, true));
  EXPECT_NE(files.error().find("is also the input --config"), std::string::npos) << files.error();
  EXPECT_EQ(Read(input), "rows\n");
}

}  // namespace
}  // namespace vantorel::study

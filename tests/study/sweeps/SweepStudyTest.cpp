// A whole sweep with its output and record: rows handed in from elsewhere, in any order,
// make the file the tasks run here make; a row that is not of a task still to run is
// refused and not written; a sweep that ends short says so in its record.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ExperimentRecord.h"
#include "ModelOptions.h"
#include "OutputPaths.h"
#include "SweepFile.h"
#include "ScratchFolder.h"
#include "SweepStudy.h"

namespace vantorel::study {
namespace {

namespace fs = std::filesystem;

// The index of a model option by its flag.
size_t ModelIndex(const std::string& flag) {
  for (size_t i = 0; i < ModelOptions().size(); ++i) {
    if (ModelOptions()[i].flag == flag) return i;
  }
  return ModelOptions().size();
}

class SweepStudyTest : public ScratchFolderTest {
 protected:
  SweepOptions Options(const std::string& name, const std::string& seed = "3") const {
    SweepOptions options = DefaultSweepOptions();
    options.modelValues[ModelIndex("--generations")] = "30";
    options.modelValues[ModelIndex("--migration")] = "0,0.2";
    options.startingSwitches[Index(Institution::Tax)] = "on,off";
    options.replicates = 2;
    options.seed = seed;
    options.jobs = 2;
    options.output = (dir_ / name).string();
    return options;
  }
  // The row of task `number` as a worker elsewhere would send it, without its line break.
  static std::string RowOf(const SweepStudy& study, int64_t number) {
    std::string row = RunTask(study.setup().grid.Task(number), study.setup().settings).row;
    row.pop_back();
    return row;
  }
};

TEST_F(SweepStudyTest, RowsHandedInInAnyOrderMakeTheFileOfTheTasksRunHere) {
  SweepStudy here;
  ASSERT_FALSE(here.Prepare(Options("here.csv")));
  const auto startedHere = here.Start();
  ASSERT_FALSE(startedHere.record || startedHere.output);
  here.RunHere({});
  ASSERT_FALSE(here.Finish());
  EXPECT_EQ(here.EndStatus(), "complete");

  SweepStudy elsewhere;
  ASSERT_FALSE(elsewhere.Prepare(Options("elsewhere.csv")));
  ASSERT_EQ(elsewhere.TasksToRun(), (std::vector<int64_t>{1, 2, 3, 4, 5, 6, 7, 8}));
  const auto started = elsewhere.Start();
  ASSERT_FALSE(started.record || started.output);
  for (int64_t number = 8; number >= 1; --number) {
    ASSERT_FALSE(elsewhere.TakeRow(RowOf(elsewhere, number), 0)) << number;
  }
  ASSERT_FALSE(elsewhere.Finish());
  EXPECT_EQ(elsewhere.EndStatus(), "complete");
  EXPECT_EQ(Read(here.options().output), Read(elsewhere.options().output));
  std::string error;
  const auto a = ReadRecord(RecordPathFor(here.options().output), error);
  const auto b = ReadRecord(RecordPathFor(elsewhere.options().output), error);
  ASSERT_TRUE(a && b) << error;
  EXPECT_EQ(a->identity, b->identity);
  EXPECT_EQ(b->status, "complete");
}

TEST_F(SweepStudyTest, ARowNotOfATaskStillToRunIsRefusedAndNotWritten) {
  SweepStudy other;
  ASSERT_FALSE(other.Prepare(Options("other.csv", "4")));
  SweepStudy study;
  ASSERT_FALSE(study.Prepare(Options("s.csv")));
  const auto started = study.Start();
  ASSERT_FALSE(started.record || started.output);
  ASSERT_FALSE(study.TakeRow(RowOf(study, 2), 0));
  const std::string afterOne = Read(study.options().output);
  struct Case {
    std::string row;
    const char* message;
  };
  for (const Case& c : {
           Case{RowOf(study, 2), "task 2 is in the output already"},
           Case{RowOf(other, 3), "task 3 does not match this sweep"},
           Case{"9" + RowOf(study, 3).substr(1), "not a task of this sweep of 8 tasks"},
           Case{RowOf(study, 3) + ",1", "task 3 does not match this sweep"},
       }) {
    const auto problem = study.TakeRow(c.row, 0);
    ASSERT_TRUE(problem) << c.row;
    EXPECT_NE(problem->find(c.message), std::string::npos) << *problem;
  }
  EXPECT_EQ(Read(study.options().output), afterOne);
  // Ended with one task of eight: the file stays as written, the record says so.
  ASSERT_FALSE(study.Finish());
  EXPECT_EQ(study.EndStatus(), "interrupted with 1 of 8 tasks written");
  EXPECT_EQ(Read(study.options().output), afterOne);
  std::string error;
  const auto record = ReadRecord(RecordPathFor(study.options().output), error);
  ASSERT_TRUE(record) << error;
  EXPECT_EQ(record->status, "interrupted with 1 of 8 tasks written");
  EXPECT_EQ(record->tasksDone, 1);

  // Resumed, it sends out only the seven tasks missing and refuses the one it holds.
  SweepOptions resumed = Options("s.csv");
  resumed.resume = true;
  SweepStudy again;
  ASSERT_FALSE(again.Prepare(resumed));
  EXPECT_EQ(again.TasksToRun(), (std::vector<int64_t>{1, 3, 4, 5, 6, 7, 8}));
  const auto restarted = again.Start();
  ASSERT_FALSE(restarted.record || restarted.output);
  const auto twice = again.TakeRow(RowOf(again, 2), 0);
  ASSERT_TRUE(twice);
  EXPECT_NE(twice->find("task 2 is in the output already"), std::string::npos) << *twice;
}

// Rows held for the caller are the rows of the file, in task order, whether the tasks run
// here or are handed in; nothing is written, and a held sweep takes no file to write.
TEST_F(SweepStudyTest, RowsHeldAreTheRowsOfTheFileInTaskOrderAndNothingIsWritten) {
  SweepStudy written;
  ASSERT_FALSE(written.Prepare(Options("written.csv")));
  ASSERT_FALSE(written.Start().output);
  written.RunHere({});
  ASSERT_FALSE(written.Finish());

  SweepOptions options = Options("unused.csv");
  options.output.clear();
  std::string file;
  for (const bool handedIn : {false, true}) {
    SweepStudy held;
    ASSERT_FALSE(held.Prepare(options, SweepStudy::Rows::Held));
    const auto started = held.Start();
    ASSERT_FALSE(started.record || started.output);
    if (handedIn) {
      for (int64_t number = 8; number >= 1; --number) ASSERT_FALSE(held.TakeRow(RowOf(held, number), 0)) << number;
      const auto twice = held.TakeRow(RowOf(held, 3), 0);
      ASSERT_TRUE(twice);
      EXPECT_NE(twice->find("task 3 is in the output already"), std::string::npos) << *twice;
    } else {
      held.RunHere({});
    }
    ASSERT_FALSE(held.Finish());
    EXPECT_EQ(held.EndStatus(), "complete");
    std::string rows = held.Header();
    for (const std::string& row : held.HeldRows()) rows += row;
    EXPECT_EQ(rows, Read(written.options().output)) << (handedIn ? "handed in" : "run here");
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), {}), 2) << "only the written sweep's file and record";

  SweepStudy refused;
  const auto problem = refused.Prepare(Options("held.csv"), SweepStudy::Rows::Held);
  ASSERT_TRUE(problem);
  EXPECT_NE(problem->find("writes no files"), std::string::npos) << *problem;
}

// What an output holds before a sweep, as the Experiment window asks before it starts one.
TEST_F(SweepStudyTest, AnExistingOutputIsOfThisExperimentOnlyWhenItsRecordSaysSo) {
  SweepStudy done;
  ASSERT_FALSE(done.Prepare(Options("done.csv")));
  ASSERT_FALSE(done.Start().output);
  done.RunHere({});
  ASSERT_FALSE(done.Finish());
  std::ofstream(dir_ / "bare.csv") << "rows\n";
  struct Case {
    std::string name;
    std::string seed;
    ExistingResult::Kind kind;
  };
  for (const Case& c : {
           Case{"missing.csv", "3", ExistingResult::Kind::None},
           Case{"done.csv", "3", ExistingResult::Kind::SameExperiment},
           Case{"done.csv", "4", ExistingResult::Kind::Other},
           Case{"bare.csv", "3", ExistingResult::Kind::Other},
       }) {
    const SweepOptions options = Options(c.name, c.seed);
    SweepSetup setup;
    ASSERT_FALSE(PrepareSweep(options, setup));
    const ExistingResult existing = LookAtOutput(options, SweepExperiment(options, setup));
    EXPECT_EQ(existing.kind, c.kind) << c.name << " seed " << c.seed;
    if (c.name == "done.csv") {
      EXPECT_EQ(existing.status, "complete");
      EXPECT_EQ(existing.tasksDone, 8);
    }
  }
}

}  // namespace
}  // namespace vantorel::study

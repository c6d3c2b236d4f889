// A run request checked as the runner checks it, and consecutive runs in one stream.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ModelOptions.h"
#include "RunSetup.h"

namespace vantorel::study {
namespace {

// Every model value starts as its default text, and the generations are put in as typed, not as a
// number. That lets a test send "x" as far as PrepareRun and see how it is refused.
RunOptions Request(const std::string& generations) {
  RunOptions request;
  request.modelValues = DefaultModelTexts();
  // The place is found by position, so it depends on the order of DefaultModelTexts. If that order
  // changes, this sets another option and the expected "--generations x" message no longer
  // matches.
  request.modelValues[2] = generations;  // --generations
  return request;
}

// The form of a switch, naming every institution: "GEN:seg=on|off[,tax=on|off]".
std::string SwitchForm() {
  std::string form = "GEN:";
  for (size_t i = 0; i < kInstitutionCount; ++i) {
    // The first institution stands bare and each later one is bracketed with its comma. The names
    // come from kInstitutionInfo, so the expected message grows with that table.
    form += std::string(i == 0 ? "" : "[,") + kInstitutionInfo[i].shortName + "=on|off" + (i == 0 ? "" : "]");
  }
  return form;
}

// Each of the first four requests holds faults at two or more steps, and the message shows which
// step comes first: model values, then runs, every, switches and the stream's state. The last two
// requests have one fault each, so the order of state and generator is not settled here.
TEST(PrepareRun, RefusesInTheRunnersOrderAndWords) {
  struct Case {
    RunOptions request;
    std::string message;
  };
  RunOptions badModelAndRuns = Request("x");
  badModelAndRuns.runs = 0;
  RunOptions badRuns = Request("10");
  badRuns.runs = 0;
  badRuns.every = 0;
  RunOptions badEvery = Request("10");
  badEvery.every = 0;
  badEvery.switchChanges = {"x"};
  RunOptions badSwitch = Request("10");
  // The first change is well formed and the second is not, so the refusal must quote the change at
  // fault, not the whole list. The stream state of 0 is also bad but must not be the one reported.
  badSwitch.switchChanges = {"5:seg=on", "7:tax=maybe"};
  badSwitch.streamState = "0";
  RunOptions badState = Request("10");
  badState.streamState = "0";
  RunOptions badRng = Request("10");
  badRng.rng = "other";
  const std::vector<Case> cases = {
      {badModelAndRuns, "--generations x: must be a whole number from 0 to 2147483647, in decimal digits only"},
      {badRuns, "--runs 0: must be a whole number from 1 to 2147483647"},
      {badEvery, "--every 0: must be a whole number from 1 to 2147483647"},
      {badSwitch, "--switch 7:tax=maybe: expected " + SwitchForm()},
      {badState, "--stream-state 0: must be a whole number from 1 to 2147483646"},
      {badRng, "--rng other: must be minstd (the model's own generator), splitmix64 or philox"},
  };
  for (const Case& c : cases) {
    RunSetup setup;
    // PrepareRun returns no value when it accepts. The word "accepted" then stands in, which
    // equals none of the messages, so a wrongly accepted request fails with readable text.
    EXPECT_EQ(PrepareRun(c.request, setup).value_or("accepted"), c.message);
  }
}

// Records the switches each generation runs with, per run; stops when told.
class SwitchesHost : public RunsHost {
 public:
  // Runs are numbered from 1, so the default 0 matches no run and nothing is stopped.
  int32_t stopInRun = 0;
  std::vector<std::vector<Switches>> runs;

  void StartRun(int32_t run) override {
    runs.emplace_back();
    stopped_ = run == stopInRun;
  }
  bool Stopped() const override { return stopped_; }
  // Stopped() is already true when the chosen run starts, but the request to stop comes only once
  // two generations are recorded. The test of stopped_ comes first, so runs.back() is read only
  // after StartRun has added an entry.
  bool StopRequested() override { return stopped_ && runs.back().size() == 2; }
  Switches CurrentSwitches(int32_t generation) override {
    // The changes are made in the shared switches themselves, not in a copy. That is how the
    // switches at the end of one run become the start of the next.
    schedule->Apply(generation, *switches);
    runs.back().push_back(*switches);
    return *switches;
  }
  void GenerationDone(const World&, int32_t) override {}

  // Both pointers are borrowed and must be set before the runs begin, as CurrentSwitches uses them
  // unchecked. They must point to the schedule of the prepared setup and to the same switches that
  // are passed to RunConsecutively, or the record would not show what the runs use.
  SwitchSchedule* schedule = nullptr;
  Switches* switches = nullptr;

 private:
  bool stopped_ = false;
};

TEST(RunConsecutively, EachRunRewindsTheScheduleAndStartsWithTheSwitchesLeft) {
  RunOptions request = Request("4");
  request.switchChanges = {"1:tax=on", "3:seg=on,tax=off"};
  RunSetup setup;
  ASSERT_FALSE(PrepareRun(request, setup));
  Switches switches;
  SwitchesHost host;
  host.schedule = &setup.schedule;
  host.switches = &switches;
  // With both runs finished the result is 3, one past the last run. A stopped series gives the
  // number of the stopped run instead.
  EXPECT_EQ(RunConsecutively(setup, 2, switches, host), 3);
  const Switches off{}, tax{{false, true}}, seg{{true, false}}, both{{true, true}};
  ASSERT_EQ(host.runs.size(), 2u);
  EXPECT_EQ(host.runs[0], (std::vector<Switches>{off, tax, tax, seg}));
  // The second run starts with segmentation on, left by generation 3 of the first. Generation 1
  // adds the tax, giving both, and generation 3 turns the tax off again. Without the rewind the
  // second run would stay at segmentation alone.
  EXPECT_EQ(host.runs[1], (std::vector<Switches>{seg, both, both, seg})) << "the schedule starts again";
}

TEST(RunConsecutively, AStoppedRunIsTheLast) {
  RunSetup setup;
  ASSERT_FALSE(PrepareRun(Request("4"), setup));
  Switches switches;
  SwitchesHost host;
  host.stopInRun = 2;
  host.schedule = &setup.schedule;
  host.switches = &switches;
  // Three runs are asked for and the second is stopped, so the result is 2 and the third never
  // reaches StartRun.
  EXPECT_EQ(RunConsecutively(setup, 3, switches, host), 2);
  EXPECT_EQ(host.runs.size(), 2u);
}

// The starting switches are read where the run is prepared, refused in the words of the
// runner's parser before anything else, and are the switches the first run starts with.
TEST(PrepareRun, ReadsTheStartingSwitchesThatTheFirstRunStartsWith) {
  RunOptions bad = Request("x");
  bad.startingSwitches[Index(Institution::Tax)] = "maybe";
  RunSetup refused;
  EXPECT_EQ(PrepareRun(bad, refused).value_or("accepted"), "--tax: maybe not in {on,off}");

  RunOptions options = Request("2");
  options.startingSwitches[Index(Institution::Tax)] = "on";
  RunSetup setup;
  ASSERT_FALSE(PrepareRun(options, setup));
  const Switches tax{{false, true}};
  EXPECT_EQ(setup.params.startingSwitches, tax);
  Switches switches{{true, false}};  // whatever the caller held: the first run starts as prepared
  SwitchesHost host;
  host.schedule = &setup.schedule;
  host.switches = &switches;
  EXPECT_EQ(RunConsecutively(setup, 1, switches, host), 2);
  // There are no switch changes, so both generations keep the prepared tax switch and the caller's
  // segmentation switch is gone.
  EXPECT_EQ(host.runs, (std::vector<std::vector<Switches>>{{tax, tax}}));
}

}  // namespace
}  // namespace vantorel::study

// Runs steered from the panel while they are in progress: every click and tick is handled
// at the run loop's next turn and acts from the generation about to run. Each run is
// compared with the same run made by the run driver against a reference front end.
#include <gtest/gtest.h>

#include <ostream>

#include <QCheckBox>
#include <QPushButton>

#include "ChartWindow.h"
#include "ControlPanel.h"
#include "PanelFixture.h"
#include "ProcessStream.h"
#include "ProgressBar.h"
#include "RunControl.h"
#include "RunLoop.h"

namespace vantorel::ui::testing {
namespace {

// The panel's defaults with a short run.
RunParameters Defaults(int32_t rounds) {
  RunParameters p;  // 400 agents in 20 groups, the starred values of the lists
  p.generations = rounds;
  return p;
}

class RunSteeringTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    Click(Panel().defaultValuesButton);
    Click(Panel().readyButton);
    startState_ = ProcessRandomStream();
  }
  // A reference front end of the chart window's size.
  static ReferenceHost Reference() { return ReferenceHost(Chart().Width(), Chart().Height(), 20, 400); }
  // The stream as it was before the test's first run.
  RandomStream StartState() const { return startState_; }

 private:
  RandomStream startState_;
};

struct StopCase {
  const char* name;
  QPushButton* (*button)();
};
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class StopTest : public RunSteeringTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopTest, EndsTheRunAtTheNextTurnAfterTheGenerationInProgress) {
  QPushButton* stop = GetParam().button();
  chart.afterGeneration = [stop](int drawn) {
    if (drawn == 4) ClickAtNextTurn(stop);  // while generation 3 is drawn
  };
  SetRounds(50);
  Click(Panel().runButton);

  EXPECT_EQ(chart.generations.size(), 4u) << "generations 0 to 3 ran";
  EXPECT_EQ(Panel().progressBar->Position(), 4);
  EXPECT_TRUE(Control().stopRequested);
  EXPECT_TRUE(Panel().runButton->isEnabled());

  RandomStream rng = StartState();
  ReferenceHost reference = Reference();
  vantorel::RunSimulation(Defaults(4), rng, reference);
  EXPECT_EQ(ProcessRandomStream().randomState, rng.randomState);
  EXPECT_EQ(chart.generations, reference.drawn.generations);
}

INSTANTIATE_TEST_SUITE_P(Steering, StopTest,
                         ::testing::Values(StopCase{"StopRunning", [] { return Panel().stopButton; }},
                                           StopCase{"CloseAll", [] { return Panel().closeAllButton; }}),
                         [](const auto& info) { return std::string(info.param.name); });

struct TickCase {
  const char* name;
  bool segAtStart;
  bool taxAtStart;
  QCheckBox* (*box)();
  Switches afterClick;
};
void PrintTo(const TickCase& c, std::ostream* os) { *os << c.name; }

class TickTest : public RunSteeringTest, public ::testing::WithParamInterface<TickCase> {};

TEST_P(TickTest, TakesEffectFromTheNextGenerationForEveryGroupAndTheChart) {
  const TickCase& c = GetParam();
  constexpr int kClickedBefore = 5;
  Panel().segregationBox->setChecked(c.segAtStart);
  Panel().taxBox->setChecked(c.taxAtStart);
  QCheckBox* box = c.box();
  chart.afterGeneration = [box](int drawn) {
    if (drawn == kClickedBefore) ClickAtNextTurn(box);
  };
  SetRounds(12);
  Click(Panel().runButton);
  ASSERT_EQ(chart.generations.size(), 12u);

  RandomStream rng = StartState();
  ReferenceHost reference = Reference();
  const Switches before{c.segAtStart, c.taxAtStart};
  reference.switches = [&](int32_t g) { return g < kClickedBefore ? before : c.afterClick; };
  vantorel::RunSimulation(Defaults(12), rng, reference);
  EXPECT_EQ(ProcessRandomStream().randomState, rng.randomState);
  EXPECT_EQ(chart.generations, reference.drawn.generations);
}

INSTANTIATE_TEST_SUITE_P(
    Steering, TickTest,
    ::testing::Values(TickCase{"SegregationTicked", false, false, [] { return Panel().segregationBox; }, {true, false}},
                      TickCase{"TaxTicked", false, false, [] { return Panel().taxBox; }, {false, true}},
                      TickCase{
                          "SegregationUnticked", true, true, [] { return Panel().segregationBox; }, {false, true}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RunSteeringTest, RunSimulationPressedDuringARunRunsASecondRunInsideTheFirst) {
  // Stop Running enables Run Simulation again; pressing it at the same turn starts a new
  // run, which clears the stop, so the first run goes on once the second returns.
  chart.afterGeneration = [](int drawn) {
    if (drawn == 3) {
      ClickAtNextTurn(Panel().stopButton);
      ClickAtNextTurn(Panel().runButton);
    }
  };
  SetRounds(6);
  Click(Panel().runButton);
  EXPECT_EQ(chart.generations.size(), 12u) << "3 + 6 inside + the last 3";
  EXPECT_EQ(Panel().progressBar->Position(), 5);

  RandomStream rng = StartState();
  ReferenceHost reference = Reference();
  reference.beforeTurn = [&rng, &reference](int32_t turn) {
    if (turn == 3) {
      ReferenceHost inner = Reference();
      vantorel::RunSimulation(Defaults(6), rng, inner);
      for (auto& g : inner.drawn.generations) reference.drawn.generations.push_back(g);
    }
  };
  vantorel::RunSimulation(Defaults(6), rng, reference);
  EXPECT_EQ(ProcessRandomStream().randomState, rng.randomState);
  ASSERT_EQ(reference.drawn.generations.size(), 12u);
  // The inner run's drawing starts over at x = 0; the outer run's last three generations
  // continue from the point the inner run left.
  for (int g = 0; g < 9; ++g) EXPECT_EQ(chart.generations[g], reference.drawn.generations[g]) << g;
}

}  // namespace
}  // namespace vantorel::ui::testing

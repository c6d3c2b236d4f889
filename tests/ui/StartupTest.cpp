// The first run after start-up: the process's random stream starts from state 1, and each
// run continues it where the previous one stopped.
#include <gtest/gtest.h>

#include <QPushButton>

#include "PanelFixture.h"
#include "RunLoop.h"
#include "RunState.h"
#include "Vantorel1.h"
#include "Vantorel2.h"

namespace vantorel::ui::testing {
namespace {

class StartupTest : public PanelTest {};

TEST_F(StartupTest, TheFirstRunStartsTheStreamAtOneAndTheSecondContinuesIt) {
  ASSERT_EQ(ProcessRandomStream().randomState, 1);
  RunParameters p;  // the panel's defaults
  p.rounds = 20;
  RandomStream rng(1);
  ReferenceHost first(782, 211, p.numGroups, p.numAgents);
  vantorel::RunSimulation(p, rng, first);
  ReferenceHost second(782, 211, p.numGroups, p.numAgents);
  vantorel::RunSimulation(p, rng, second);

  RunDefaults(20);
  ASSERT_EQ(Form2->size(), QSize(782, 211));
  EXPECT_EQ(chart.generations, first.drawn.generations);
  chart.generations.clear();
  Click(Form1->SpeedButton1);
  EXPECT_EQ(chart.generations, second.drawn.generations);
  EXPECT_EQ(ProcessRandomStream().randomState, rng.randomState);
}

}  // namespace
}  // namespace vantorel::ui::testing

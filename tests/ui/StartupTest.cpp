// The first run after start-up: the process's random stream starts from state 1, and each
// run continues it where the previous one stopped.
#include <gtest/gtest.h>

#include <QPushButton>

#include "ChartWindow.h"
#include "ControlPanel.h"
#include "PanelFixture.h"
#include "ProcessStream.h"
#include "RunControl.h"
#include "RunLoop.h"

namespace vantorel::ui::testing {
namespace {

class StartupTest : public PanelTest {};

TEST_F(StartupTest, TheFirstRunStartsTheStreamAtOneAndTheSecondContinuesIt) {
  ASSERT_EQ(ProcessRandomStream().randomState, 1);
  RunParameters p;  // the panel's defaults
  p.generations = 20;
  RandomStream rng(1);
  ReferenceHost first(782, 211, p.groupCount, p.agentCount);
  vantorel::RunSimulation(p, rng, first);
  ReferenceHost second(782, 211, p.groupCount, p.agentCount);
  vantorel::RunSimulation(p, rng, second);

  RunDefaults(20);
  ASSERT_EQ(Chart().size(), QSize(782, 211));
  EXPECT_EQ(chart.generations, first.drawn.generations);
  chart.generations.clear();
  Click(Panel().runButton);
  EXPECT_EQ(chart.generations, second.drawn.generations);
  EXPECT_EQ(ProcessRandomStream().randomState, rng.randomState);
}

}  // namespace
}  // namespace vantorel::ui::testing

#pragma once
// The run driver of the panel's Run Simulation button.
namespace vantorel::ui {

class ChartWindow;
class ControlPanel;
class GroupsWindow;
struct RunControl;

// Reads and checks the panel, shows the progress scale, then builds the world and runs
// its generations, drawing each on the chart, recording its series for Export Data and
// its groups for the Groups window. Returns when the run ends, is stopped, or a check fails.
void RunFromPanel(ControlPanel& panel, ChartWindow& chart, GroupsWindow& groups, RunControl& control);

}  // namespace vantorel::ui

#pragma once
// The run driver of the panel's Run Simulation button.
namespace vantorel::ui {

class ChartWindow;
class ControlPanel;
struct RunControl;

// Reads and checks the panel, shows the progress scale, then builds the world and runs
// its generations, drawing each on the chart and recording its series for Export Data.
// Returns when the run ends, is stopped, or a check fails.
void RunFromPanel(ControlPanel& panel, ChartWindow& chart, RunControl& control);

}  // namespace vantorel::ui

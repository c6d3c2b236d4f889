#pragma once
// The app's side of the run loop: events are handled once per generation, the progress
// goes to the panel's progress bar, the run control's flags steer the run, the
// institutions are read from the panel's check boxes and every generation is drawn on the
// chart and its three series recorded for Export Data.
#include "RunLoop.h"
#include "RunSeries.h"

namespace vantorel::ui {

class ChartWindow;
class ControlPanel;
struct RunControl;

class AppRunHost final : public RunHost {
 public:
  // Numbers the run in the control's log and sets aside room for the series of its
  // `rounds` generations. All three objects outlive the host.
  AppRunHost(RunControl& control, ControlPanel& panel, ChartWindow& chart, int32_t groupCount, int32_t agentCount,
             int32_t rounds);

  // The only moment of a run at which clicks and ticks on the panel take effect.
  void HandlePendingEvents() override;
  void ShowProgress(int32_t generation) override;
  bool StopRequested() override;
  // In slow motion, a busy pause before each generation.
  void PaceGeneration() override;
  Switches CurrentSwitches(int32_t generation) override;
  void GenerationDone(const World& world, int32_t generation) override;

 private:
  const RunControl& control_;
  ControlPanel& panel_;
  ChartWindow& chart_;
  int32_t numGroups_;
  int32_t numAgents_;
  SeriesRecording series_;
};

}  // namespace vantorel::ui

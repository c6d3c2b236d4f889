#pragma once
// The app's side of the run loop: events are handled once per generation, the progress
// goes to the panel's progress bar, the panel's flags steer the run, the institutions are
// read from the panel's check boxes and every generation is drawn on the chart and its
// three series recorded for Export Data.
#include "RunLoop.h"
#include "RunSeries.h"

namespace vantorel::ui {

class AppRunHost final : public RunHost {
 public:
  // Numbers the run and sets aside room for the series of its `rounds` generations.
  AppRunHost(int32_t numGroups, int32_t numAgents, int32_t rounds)
      : numGroups_(numGroups), numAgents_(numAgents), series_(rounds) {}

  // The only moment of a run at which clicks and ticks on the panel take effect.
  void HandlePendingEvents() override;
  void ShowProgress(int32_t generation) override;
  bool StopRequested() override;
  bool SlowMotion() override;
  Switches CurrentSwitches(int32_t generation) override;
  void GenerationDone(const World& world, int32_t generation) override;

 private:
  int32_t numGroups_;
  int32_t numAgents_;
  SeriesRecording series_;
};

}  // namespace vantorel::ui

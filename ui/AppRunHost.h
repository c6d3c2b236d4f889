#pragma once
// The app's side of the run loop: events are handled between generations, the progress
// goes to the panel's progress bar, the run control's flags steer the run, the
// institutions are read from the panel's check boxes, every generation is drawn on the
// chart and its three series recorded for Export Data, and every 25th generation's groups
// are taken for the Groups window.
//
// Events are handled in two ways. Posted events (queued calls, repaint requests, the
// clicks a test queues) are delivered at every turn: looking for them takes no system
// call. The window system's events (the user's clicks and keys, exposures) and timers are
// fetched only every few milliseconds, or at every turn in slow motion: fetching them
// polls the display connection, which costs about a quarter of a default generation.
// Whatever is delivered at a turn acts from the generation about to run, as before; a
// user's click merely waits up to a few milliseconds in the queue, far less than a frame.
#include <QElapsedTimer>

#include "GroupsWindow.h"
#include "RunLoop.h"
#include "RunSeries.h"

namespace vantorel::ui {

class ChartWindow;
class ControlPanel;
struct RunControl;

class AppRunHost final : public RunHost {
 public:
  // Numbers the run in the control's log and sets aside room for the series of its
  // `rounds` generations and for its groups. The four objects outlive the host.
  AppRunHost(RunControl& control, ControlPanel& panel, ChartWindow& chart, GroupsWindow& groups, int32_t groupCount,
             int32_t agentCount, int32_t rounds);

  // The only moment of a run at which clicks and ticks on the panel take effect.
  void HandlePendingEvents() override;
  // How long the window system's events may wait during a run at normal speed.
  static constexpr qint64 kEventPeriodMilliseconds = 4;
  void ShowProgress(int32_t generation) override;
  bool StopRequested() override;
  // In slow motion, a busy pause before each generation.
  void PaceGeneration() override;
  Switches CurrentSwitches(int32_t generation) override;
  void GenerationDone(const World& world, int32_t generation) override;
  // The run has ended, at its last generation or stopped: its last generation's groups
  // are taken for the Groups window.
  void RunEnded(const World& world);

 private:
  const RunControl& control_;
  ControlPanel& panel_;
  ChartWindow& chart_;
  int32_t numGroups_;
  int32_t numAgents_;
  SeriesRecording series_;
  GroupRecording groups_;
  int32_t lastGeneration_ = -1;
  Switches lastSwitches_;
  QElapsedTimer sinceEvents_;
};

}  // namespace vantorel::ui

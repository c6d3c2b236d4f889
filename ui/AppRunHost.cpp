/*
 * Connects the run loop to the windows. Clicks change the control's flags and the panel's boxes
 * while events are handled, and the other methods read that state afresh when the loop calls them.
 * A finished generation goes to the series, the chart and the groups, and is remembered so that
 * RunEnded can hand over the last one.
 */
#include "AppRunHost.h"

#include <QCoreApplication>

#include "ChartWindow.h"
#include "ControlPanel.h"
#include "ProgressBar.h"
#include "RunControl.h"

namespace vantorel::ui {

namespace {

// The pause of slow motion: a counted busy wait that the optimiser cannot remove. Events
// are not handled during it, as they are not during a generation.
void SlowMotionPause() {
  volatile int32_t outer = 0;
  while (outer < 2000) {
    volatile int32_t inner = 0;
    while (inner < 1000) inner = inner + 1;
    outer = outer + 1;
  }
}

}  // namespace

// `groups_` is built from `series_.Series()`, so `series_` must stay declared before it.
AppRunHost::AppRunHost(RunControl& control, ControlPanel& panel, ChartWindow& chart, GroupsWindow& groups,
                       int32_t groupCount, int32_t agentCount, int32_t rounds)
    : control_(control),
      panel_(panel),
      chart_(chart),
      numGroups_(groupCount),
      numAgents_(agentCount),
      series_(control.runs, rounds),
      groups_(groups, series_.Series().run, groupCount) {
  sinceEvents_.start();
}

void AppRunHost::HandlePendingEvents() {
  if (control_.slowMotion || sinceEvents_.hasExpired(kEventPeriodMilliseconds)) {
    QCoreApplication::processEvents();
    // Restarted after the handling, so time spent in it does not count towards the next period.
    sinceEvents_.restart();
  } else {
    QCoreApplication::sendPostedEvents();
  }
}

void AppRunHost::ShowProgress(int32_t generation) { panel_.progressBar->SetPosition(generation); }

bool AppRunHost::StopRequested() { return control_.stopRequested; }

void AppRunHost::PaceGeneration() {
  if (control_.slowMotion) SlowMotionPause();
}

Switches AppRunHost::CurrentSwitches(int32_t) { return panel_.InstitutionSwitches(); }

void AppRunHost::GenerationDone(const World& world, int32_t generation) {
  // Read once, so the chart, the groups and RunEnded share the same switches.
  const Switches shown = panel_.InstitutionSwitches();
  series_.Record(world);
  chart_.Plot(world, numGroups_, generation, numAgents_, shown);
  groups_.Record(world, generation, shown);
  lastGeneration_ = generation;
  lastSwitches_ = shown;
}

void AppRunHost::RunEnded(const World& world) {
  // -1 means that no generation finished, as in a run of 0 rounds.
  if (lastGeneration_ >= 0) groups_.Finish(world, lastGeneration_, lastSwitches_);
}

}  // namespace vantorel::ui

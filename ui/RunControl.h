#pragma once
// What the panel's buttons share with the runs they start: the two flags that the buttons
// set and the run loop reads once per generation, and the log of the runs that Export Data
// draws from. The application owns one for its whole life and hands it to the panel, the
// chart window and each run's host.
#include "RunSeries.h"

namespace vantorel::ui {

struct RunControl {
  // Set by Stop Running and Close All, cleared by Run Simulation before a run. The run
  // loop ends at its next turn once it reads it set. A run started inside another clears
  // it for both, so the outer run goes on when the inner one returns.
  bool stopRequested = false;
  // Set by Slow Motion, cleared by Normal Speed and by Run Simulation. While it is set
  // every generation begins with a busy pause.
  bool slowMotion = false;
  RunLog runs;
};

}  // namespace vantorel::ui

#include "AppRunHost.h"

#include <QCoreApplication>

#include "ProgressBar.h"
#include "RunState.h"
#include "Vantorel1.h"
#include "Vantorel2.h"

namespace vantorel::ui {

void AppRunHost::HandlePendingEvents() { QCoreApplication::processEvents(); }

void AppRunHost::ShowProgress(int32_t generation) { Form1->ProgressBar1->SetPosition(generation); }

bool AppRunHost::StopRequested() { return stopRequested == 1; }

bool AppRunHost::SlowMotion() { return slowMotion == 1; }

Switches AppRunHost::CurrentSwitches(int32_t) { return Form1->InstitutionSwitches(); }

void AppRunHost::GenerationDone(const World& world, int32_t generation) {
  series_.Record(world);
  PlotGeneration(world, numGroups_, generation, numAgents_);
}

}  // namespace vantorel::ui

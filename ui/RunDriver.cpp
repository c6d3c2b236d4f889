#include "RunDriver.h"

#include "AppRunHost.h"
#include "ChartWindow.h"
#include "ControlPanel.h"
#include "MessagePresenter.h"
#include "PanelReader.h"
#include "PopulationSetup.h"
#include "ProcessStream.h"
#include "ProgressBar.h"
#include "RunLoop.h"

namespace vantorel::ui {

void RunFromPanel(ControlPanel& panel, ChartWindow& chart, GroupsWindow& groups, RunControl& control) {
  const std::optional<RunParameters> p = ReadPanel(panel, Presenter());
  if (!p) return;
  // The panel's edit boxes are fixed, so this holds unless their texts were changed by
  // program; a world that cannot be built is refused rather than built.
  if (const auto problem = ValidateRunParameters(*p)) {
    Presenter().ShowMessage(&panel, QString::fromStdString(problem->Message()));
    return;
  }
  ShowProgressScale(panel, p->generations);
  AppRunHost host(control, panel, chart, groups, p->groupCount, p->agentCount, p->generations);
  // As RunSimulation, with the world kept to the end for the Groups window.
  World world = SetUpPopulation(*p, ProcessRandomStream());
  RunGenerations(world, *p, ProcessRandomStream(), host);
  host.RunEnded(world);
  panel.progressBar->ShowPosition();
  chart.ShowDrawing();
}

}  // namespace vantorel::ui

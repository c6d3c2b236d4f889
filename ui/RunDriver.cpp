#include "RunDriver.h"

#include "AppRunHost.h"
#include "MessagePresenter.h"
#include "PanelReader.h"
#include "ProgressBar.h"
#include "RunLoop.h"
#include "RunState.h"
#include "Vantorel1.h"
#include "Vantorel2.h"

namespace vantorel::ui {

int RunSimulation() {
  const std::optional<RunParameters> p = ReadPanel(*Form1, Presenter());
  if (!p) return 0;
  // The panel's edit boxes are fixed, so this holds unless their texts were changed by
  // program; a world that cannot be built is refused rather than built.
  if (const auto problem = ValidateRunParameters(*p)) {
    Presenter().ShowMessage(Form1, QString::fromStdString(problem->Message()));
    return 0;
  }
  ShowProgressScale(*Form1, p->rounds);
  AppRunHost host(p->numGroups, p->numAgents, p->rounds);
  vantorel::RunSimulation(*p, ProcessRandomStream(), host);
  Form1->ProgressBar1->ShowPosition();
  Form2->ShowDrawing();
  return 0;
}

}  // namespace vantorel::ui

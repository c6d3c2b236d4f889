// Times runs made by the desktop app, with its event handling, progress bar and chart,
// against the same runs made headless by the run driver with a front end that does
// nothing, and checks that both end in the same stream state. It also counts the
// repaints of the chart window, the progress bar and the Groups window during the app's
// runs. A benchmark, not a test: run it on a real display (bench/run uses xvfb-run).
//
//   vantorel_app_bench [GENERATIONS [on|off [REPEATS [groups]]]]
//
// on: both institution boxes ticked; groups: the Groups window open during the runs.
// Each repeat makes one headless run, the app's run of the same generations, then the
// headless run again; the figures are the least CPU and wall times over the repeats, the
// steadiest measure on a shared machine.
#include <QCheckBox>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>

#include "Application.h"
#include "ChartWindow.h"
#include "ControlPanel.h"
#include "GroupsWindow.h"
#include "ProcessStream.h"
#include "ProgressBar.h"
#include "RunLoop.h"

namespace {

class NullHost final : public vantorel::RunHost {
 public:
  explicit NullHost(vantorel::Switches switches) : switches_(switches) {}
  vantorel::Switches CurrentSwitches(int32_t) override { return switches_; }
  void GenerationDone(const vantorel::World&, int32_t) override {}

 private:
  vantorel::Switches switches_;
};

// Counts the paint events a widget receives.
class PaintCounter final : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// Wall time and the process's CPU time (all its threads), in seconds. On a busy machine
// the CPU time is the steadier of the two.
struct Clock {
  std::chrono::steady_clock::time_point wall = std::chrono::steady_clock::now();
  std::clock_t cpu = std::clock();
  double WallSeconds() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count(); }
  double CpuSeconds() const { return static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC; }
};

// The least of the times measured so far.
struct Least {
  double wall = std::numeric_limits<double>::infinity();
  double cpu = std::numeric_limits<double>::infinity();
  void Add(const Clock& clock) {
    wall = std::min(wall, clock.WallSeconds());
    cpu = std::min(cpu, clock.CpuSeconds());
  }
};

}  // namespace

int main(int argc, char** argv) {
  using namespace vantorel::ui;
  const int generations = argc > 1 ? std::atoi(argv[1]) : 50000;
  const bool institutions = argc > 2 && std::strcmp(argv[2], "on") == 0;
  const int repeats = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
  const bool groupsOpen = argc > 4 && std::strcmp(argv[4], "groups") == 0;
  Application app(argc, argv);
  app.CreateForms();
  ControlPanel& panel = app.Panel();
  ChartWindow& chart = app.Chart();
  panel.show();
  int result = 1;
  QTimer::singleShot(200, [&] {
    panel.roundsEdit->setText(QString::number(generations));
    panel.defaultValuesButton->click();
    panel.segregationBox->setChecked(institutions);
    panel.taxBox->setChecked(institutions);
    panel.readyButton->click();
    if (groupsOpen) panel.groupsButton->click();
    vantorel::RunParameters p;  // the panel's defaults
    p.generations = generations;
    const auto headless = [&](const vantorel::RandomStream& start, Least& least) {
      vantorel::RandomStream rng = start;
      NullHost host({institutions, institutions});
      const Clock clock;
      vantorel::RunSimulation(p, rng, host);
      least.Add(clock);
      return rng.randomState;
    };
    Least appRuns, headlessRuns;
    bool same = true;
    PaintCounter chartPaints, barPaints, groupsPaints;
    for (int r = 0; r < repeats; ++r) {
      // Each app run continues the app's stream; the headless runs start where it starts.
      const vantorel::RandomStream start = ProcessRandomStream();
      headless(start, headlessRuns);
      chart.installEventFilter(&chartPaints);
      panel.progressBar->installEventFilter(&barPaints);
      app.Groups().installEventFilter(&groupsPaints);
      const Clock appClock;
      panel.runButton->click();
      appRuns.Add(appClock);
      chart.removeEventFilter(&chartPaints);
      panel.progressBar->removeEventFilter(&barPaints);
      app.Groups().removeEventFilter(&groupsPaints);
      same = headless(start, headlessRuns) == ProcessRandomStream().randomState && same;
    }
    std::printf("app run      %7.3f s wall %7.3f s CPU  (%d generations, institutions %s%s, least of %d)\n",
                appRuns.wall, appRuns.cpu, generations, institutions ? "on" : "off",
                groupsOpen ? ", Groups window open" : "", repeats);
    std::printf("             chart window painted %d times, progress bar %d times, Groups window %d times (per run)\n",
                chartPaints.paints / repeats, barPaints.paints / repeats, groupsPaints.paints / repeats);
    std::printf("headless run %7.3f s wall %7.3f s CPU  (least of %d, one before and one after each app run)\n",
                headlessRuns.wall, headlessRuns.cpu, 2 * repeats);
    std::printf("app / headless %.3f wall, %.3f CPU%s\n", appRuns.wall / headlessRuns.wall,
                appRuns.cpu / headlessRuns.cpu, same ? "" : "  (DIFFERENT final stream states!)");
    result = same ? 0 : 1;
    QCoreApplication::exit(0);
  });
  Application::exec();
  return result;
}

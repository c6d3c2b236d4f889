// Times a run made by the desktop app, with its event handling, progress bar and chart,
// against the same run made headless by the run driver with a front end that does
// nothing, and checks that both end in the same stream state. It also counts the
// repaints of the chart window and the progress bar during the app's run. A benchmark, not a test:
// run it on a real display (bench/run uses xvfb-run).
//
//   vantorel_app_bench [GENERATIONS [on]]   (on: both institution boxes ticked)
#include <QCheckBox>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Application.h"
#include "ChartWindow.h"
#include "ControlPanel.h"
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

}  // namespace

int main(int argc, char** argv) {
  using namespace vantorel::ui;
  const int generations = argc > 1 ? std::atoi(argv[1]) : 50000;
  const bool institutions = argc > 2 && std::strcmp(argv[2], "on") == 0;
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
    vantorel::RunParameters p;  // the panel's defaults
    p.generations = generations;
    const vantorel::RandomStream start = ProcessRandomStream();
    // The same run headless, once before and once after the app's, to even out the
    // machine's drift.
    const auto headless = [&](double& wall, double& cpu) {
      vantorel::RandomStream rng = start;
      NullHost host({institutions, institutions});
      const Clock clock;
      vantorel::RunSimulation(p, rng, host);
      wall += clock.WallSeconds() / 2;
      cpu += clock.CpuSeconds() / 2;
      return rng.randomState;
    };
    double headlessWall = 0.0, headlessCpu = 0.0;
    headless(headlessWall, headlessCpu);

    PaintCounter chartPaints, barPaints;
    chart.installEventFilter(&chartPaints);
    panel.progressBar->installEventFilter(&barPaints);
    const Clock appClock;
    panel.runButton->click();
    const double appWall = appClock.WallSeconds();
    const double appCpu = appClock.CpuSeconds();
    chart.removeEventFilter(&chartPaints);
    panel.progressBar->removeEventFilter(&barPaints);

    const bool same = headless(headlessWall, headlessCpu) == ProcessRandomStream().randomState;
    std::printf("app run      %7.3f s wall %7.3f s CPU  (%d generations, institutions %s)\n", appWall, appCpu,
                generations, institutions ? "on" : "off");
    std::printf("             chart window painted %d times, progress bar %d times\n", chartPaints.paints,
                barPaints.paints);
    std::printf("headless run %7.3f s wall %7.3f s CPU  (mean of one run before and one after)\n", headlessWall,
                headlessCpu);
    std::printf("app / headless %.3f wall, %.3f CPU%s\n", appWall / headlessWall, appCpu / headlessCpu,
                same ? "" : "  (DIFFERENT final stream states!)");
    result = same ? 0 : 1;
    QCoreApplication::exit(0);
  });
  Application::exec();
  return result;
}

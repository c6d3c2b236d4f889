// Times a run made by the desktop app, with its event handling, progress bar and chart,
// against the same run made headless by the run driver with a front end that does
// nothing, and checks that both end in the same stream state. A benchmark, not a test:
// run it on a real display (bench/run uses xvfb-run).
//
//   vantorel_app_bench [GENERATIONS [on]]   (on: both institution boxes ticked)
#include <QCheckBox>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Application.h"
#include "RunLoop.h"
#include "RunState.h"
#include "ProgressBar.h"
#include "Vantorel1.h"
#include "Vantorel2.h"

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

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vantorel::ui;
  const int generations = argc > 1 ? std::atoi(argv[1]) : 50000;
  const bool institutions = argc > 2 && std::strcmp(argv[2], "on") == 0;
  Application app(argc, argv);
  app.CreateForms();
  Form1->show();
  int result = 1;
  QTimer::singleShot(200, [&] {
    Form1->txtRound->setText(QString::number(generations));
    Form1->Button1->click();
    Form1->cbxSegregation->setChecked(institutions);
    Form1->cbxTax->setChecked(institutions);
    Form1->SpeedButton4->click();
    PaintCounter chartPaints, barPaints;
    Form2->installEventFilter(&chartPaints);
    Form1->ProgressBar1->installEventFilter(&barPaints);
    const vantorel::RandomStream start = ProcessRandomStream();
    auto clock = std::chrono::steady_clock::now();
    Form1->SpeedButton1->click();
    const double appSeconds = SecondsSince(clock);
    Form2->removeEventFilter(&chartPaints);
    Form1->ProgressBar1->removeEventFilter(&barPaints);

    vantorel::RunParameters p;  // the panel's defaults
    p.rounds = generations;
    vantorel::RandomStream rng = start;
    NullHost host({institutions, institutions});
    clock = std::chrono::steady_clock::now();
    vantorel::RunSimulation(p, rng, host);
    const double headlessSeconds = SecondsSince(clock);

    const bool same = rng.randomState == ProcessRandomStream().randomState;
    std::printf("app run      %8.3f s  (%d generations, institutions %s)\n", appSeconds, generations,
                institutions ? "on" : "off");
    std::printf("             chart window painted %d times, progress bar %d times\n", chartPaints.paints,
                barPaints.paints);
    std::printf("headless run %8.3f s\n", headlessSeconds);
    std::printf("app / headless %.3f%s\n", appSeconds / headlessSeconds,
                same ? "" : "  (DIFFERENT final stream states!)");
    result = same ? 0 : 1;
    QCoreApplication::exit(0);
  });
  Application::exec();
  return result;
}

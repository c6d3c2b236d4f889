// Takes the screenshots of docs/app.md: starts the app as a user would, picks the default
// values, ticks both institutions, presses Ready and Run Simulation, and when the run is
// over saves the part of the screen that holds the panel and the chart window; with
// --groups it presses Groups… before the run and saves the Groups window instead; with
// --experiment it opens Experiment… on the panel's values, runs migration 0 to 0.4 with
// both institutions on or off, five replicates each, writes the result under the system's
// temporary folder and saves the Experiment window showing its summary and picture.
//
//   vantorel_screenshot [--groups | --experiment] OUTPUT.png [ROUNDS]
//
// Meant to run on a real X display (for instance under xvfb-run), not offscreen.
#include <QCheckBox>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "Application.h"
#include "ChartWindow.h"
#include "ControlPanel.h"
#include "ExperimentWindow.h"
#include "GroupsWindow.h"

namespace {

// Saves the part of the screen that holds `area` as `output`; `result` is 0 when it is saved.
void SaveScreen(const QRect& area, const QString& output, int& result) {
  const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
  result = shot.save(output) ? 0 : 1;
}

// Runs a small experiment from the Experiment window and saves the window when it shows
// the result; the application ends either way.
void RunExperiment(vantorel::ui::Application& app, const QString& output, int& result) {
  using namespace vantorel::ui;
  static QTemporaryDir scratch;
  ExperimentWindow& window = app.Experiment();
  window.Open();
  const auto set = [&](const char* option, const char* text) {
    if (QLineEdit* edit = window.findChild<QLineEdit*>(QString::fromLatin1(option))) {
      edit->setText(QString::fromLatin1(text));
    }
  };
  set("migration", "0,0.2,0.4");
  set("segmentation", "on,off");
  set("tax", "on,off");
  set("replicates", "5");
  window.outputEdit->setText(scratch.filePath(QStringLiteral("experiment.csv")));
  window.runButton->click();
  auto* poll = new QTimer(&window);
  QObject::connect(poll, &QTimer::timeout, [&window, poll, output, &result] {
    if (window.Running()) return;
    poll->stop();
    QTimer::singleShot(500, [&window, output, &result] {
      SaveScreen(window.frameGeometry(), output, result);
      QCoreApplication::exit(0);
    });
  });
  poll->start(200);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vantorel::ui;
  const bool groups = argc > 1 && QByteArray(argv[1]) == "--groups";
  const bool experiment = argc > 1 && QByteArray(argv[1]) == "--experiment";
  const int first = groups || experiment ? 2 : 1;  // OUTPUT.png
  if (argc <= first) {
    std::fprintf(stderr, "usage: %s [--groups | --experiment] OUTPUT.png [ROUNDS]\n", argv[0]);
    return 2;
  }
  const QString output = QString::fromLocal8Bit(argv[first]);
  Application app(argc, argv);
  app.CreateForms();
  ControlPanel& panel = app.Panel();
  panel.show();
  int result = 1;
  QTimer::singleShot(200, [&] {
    if (argc > first + 1) panel.roundsEdit->setText(QString::fromLocal8Bit(argv[first + 1]));
    panel.defaultValuesButton->click();
    panel.segregationBox->setChecked(true);
    panel.taxBox->setChecked(true);
    panel.readyButton->click();
    if (experiment) {
      RunExperiment(app, output, result);
      return;
    }
    if (groups) panel.groupsButton->click();
    panel.runButton->click();
    // Let both windows repaint before the screen is read.
    QTimer::singleShot(500, [&] {
      const QRect area =
          groups ? app.Groups().frameGeometry() : panel.frameGeometry().united(app.Chart().frameGeometry());
      SaveScreen(area, output, result);
      QCoreApplication::exit(0);
    });
  });
  Application::exec();
  return result;
}

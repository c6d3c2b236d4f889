// Takes the screenshots of docs/app.md: starts the app as a user would, picks the default
// values, ticks both institutions, presses Ready and Run Simulation, and when the run is
// over saves the part of the screen that holds the panel and the chart window; with
// --groups it presses Groups… before the run and saves the Groups window instead.
//
//   vantorel_screenshot [--groups] OUTPUT.png [ROUNDS]
//
// Meant to run on a real X display (for instance under xvfb-run), not offscreen.
#include <QCheckBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <cstdio>

#include "Application.h"
#include "ChartWindow.h"
#include "ControlPanel.h"
#include "GroupsWindow.h"

int main(int argc, char** argv) {
  using namespace vantorel::ui;
  const bool groups = argc > 1 && QByteArray(argv[1]) == "--groups";
  const int first = groups ? 2 : 1;  // OUTPUT.png
  if (argc <= first) {
    std::fprintf(stderr, "usage: %s [--groups] OUTPUT.png [ROUNDS]\n", argv[0]);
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
    if (groups) panel.groupsButton->click();
    panel.runButton->click();
    // Let both windows repaint before the screen is read.
    QTimer::singleShot(500, [&] {
      const QRect area =
          groups ? app.Groups().frameGeometry() : panel.frameGeometry().united(app.Chart().frameGeometry());
      const QPixmap shot =
          QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
      result = shot.save(output) ? 0 : 1;
      QCoreApplication::exit(0);
    });
  });
  Application::exec();
  return result;
}

/*
 * Builds the program's windows, links them through callbacks, draws the window icon and turns
 * exceptions that escape an event handler into an error box. The windows hold references to one
 * another and to the run control, so CreateForms and DestroyForms each follow a fixed order.
 */
#include "Application.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <exception>

#include "ChartWindow.h"
#include "ControlPanel.h"
#include "ExperimentWindow.h"
#include "GroupsWindow.h"
#include "MessagePresenter.h"
#include "SeriesColours.h"

namespace vantorel::ui {

namespace {

// The app's icon: the three traces on white.
QIcon TraceIcon() {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::white);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  const auto trace = [&painter](QColor color, std::initializer_list<QPointF> points) {
    painter.setPen(QPen(color, 3));
    // Starting from the first point makes the first segment join that point to itself, so the loop
    // needs no special case; the list must not be empty.
    QPointF previous = *points.begin();
    for (const QPointF& point : points) {
      painter.drawLine(previous, point);
      previous = point;
    }
  };
  const auto colour = [](Rgb rgb) { return QColor(rgb.red, rgb.green, rgb.blue); };
  trace(colour(kLevelColours[Index(Institution::Tax)]), {{2, 26}, {12, 24}, {20, 14}, {30, 12}});
  // A darker yellow than the chart's, which would hardly show on white at this size.
  trace(QColor(230, 200, 0), {{2, 20}, {10, 22}, {18, 18}, {30, 20}});
  trace(colour(kAltruistColour), {{2, 28}, {10, 18}, {18, 8}, {30, 4}});
  painter.end();
  return QIcon(pixmap);
}

}  // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
  // Only the panel ends the application: closing the chart window merely hides it.
  setQuitOnLastWindowClosed(false);
  setWindowIcon(TraceIcon());
}

Application::~Application() { DestroyForms(); }

void Application::CreateForms() {
  // Each window is built after those it is given: the panel needs the chart and Groups windows,
  // the Experiment window needs the panel. The callbacks look the windows up when called, so they
  // work only until DestroyForms.
  chart_ = std::make_unique<ChartWindow>(control_);
  groups_ = std::make_unique<GroupsWindow>();
  panel_ = std::make_unique<ControlPanel>(control_, *chart_, *groups_);
  experiment_ = std::make_unique<ExperimentWindow>(*panel_);
  const auto openExperiment = [this] { experiment_->Open(); };
  chart_->openExperiment = openExperiment;
  chart_->openGroups = [this] { groups_->ShowBeside(*panel_); };
  panel_->openExperiment = openExperiment;
}

void Application::DestroyForms() {
  // The reverse of the order of creation, so no window outlives one it refers to. Resetting an
  // empty pointer does nothing, so the destructor may call this again after an explicit call.
  experiment_.reset();
  panel_.reset();
  groups_.reset();
  chart_.reset();
}

void Application::ShowException(const QString& message) { Presenter().ShowError(message); }

bool Application::notify(QObject* receiver, QEvent* event) {
  try {
    // Qt's event loop is not made for exceptions passing through it, so they are caught here,
    // around the delivery of each event. After an error the event counts as not handled.
    return QApplication::notify(receiver, event);
  } catch (const std::exception& error) {
    ShowException(QString::fromUtf8(error.what()));
  } catch (...) {
    ShowException(QString());
  }
  return false;
}

}  // namespace vantorel::ui

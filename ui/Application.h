#pragma once
// The application object: it owns the run control and the windows, and reports
// whatever an event handler raises in the standard error box instead of letting it end
// the program.
#include <QApplication>
#include <QString>
#include <memory>

#include "RunControl.h"

namespace vantorel::ui {

class ChartWindow;
class ControlPanel;
class ExperimentWindow;
class GroupsWindow;

class Application : public QApplication {
 public:
  Application(int& argc, char** argv);
  ~Application() override;

  // Creates the panel (the main window), the chart window, the Groups window and the
  // Experiment window, all hidden, each given what it works with; Experiment… in the
  // chart's menu and Ctrl+Shift+E open the Experiment window.
  void CreateForms();
  // Frees the windows. The run control stays, with the log of the runs so far.
  void DestroyForms();

  // The windows, between CreateForms and DestroyForms.
  ControlPanel& Panel() { return *panel_; }
  ChartWindow& Chart() { return *chart_; }
  GroupsWindow& Groups() { return *groups_; }
  ExperimentWindow& Experiment() { return *experiment_; }
  RunControl& Control() { return control_; }

  // The standard error box with `message` (empty for an error that carries none).
  static void ShowException(const QString& message);

  bool notify(QObject* receiver, QEvent* event) override;

 private:
  RunControl control_;
  std::unique_ptr<ChartWindow> chart_;
  std::unique_ptr<GroupsWindow> groups_;
  std::unique_ptr<ControlPanel> panel_;
  std::unique_ptr<ExperimentWindow> experiment_;
};

}  // namespace vantorel::ui

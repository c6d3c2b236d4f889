#pragma once
// Test support for driving the app's real windows: fresh windows for every test, a
// presenter that records messages instead of showing boxes, a file chooser that answers
// from a list instead of showing a dialog, a recorder of what the chart draws, and clicks
// made now or at the run loop's next turn.
#include <gtest/gtest.h>

#include <QPoint>
#include <QString>
#include <deque>
#include <functional>
#include <iosfwd>
#include <vector>

#include "Canvas.h"
#include "FileChooser.h"
#include "MessagePresenter.h"
#include "RunLoop.h"
#include "TrajectoryPlot.h"

class QAction;
class QMenu;
class QWidget;

namespace vantorel::ui {

class Application;
class ChartWindow;
class ControlPanel;
struct RunControl;

// A drawing operation as the tests' failure messages show it.
void PrintTo(const CanvasOp& op, std::ostream* out);

}  // namespace vantorel::ui

namespace vantorel::ui::testing {

// The app under test and, between a test's set-up and tear-down, its windows.
Application& App();
ControlPanel& Panel();
ChartWindow& Chart();
RunControl& Control();

// Questions are answered with the next of `answers` (none left: the box is closed).
class RecordingPresenter final : public MessagePresenter {
 public:
  void ShowMessage(QWidget*, const QString& text) override { messages.push_back(text); }
  void ShowError(const QString& text) override { errors.push_back(text); }
  int Ask(QWidget*, const QString& text, const QStringList& choices) override {
    questions.push_back(text);
    if (answers.empty()) return -1;
    const QString answer = answers.front();
    answers.pop_front();
    return static_cast<int>(choices.indexOf(answer));
  }
  std::vector<QString> messages;
  std::vector<QString> errors;
  std::vector<QString> questions;
  std::deque<QString> answers;  // the text of the choice to pick
};

// Answers each request for a file with the next of `answers` (none left, or an empty one:
// the user cancels) and records the names it was offered (a file to open offers none).
class RecordingChooser final : public FileChooser {
 public:
  QString SaveFileName(QWidget*, const QString&, const QString& suggestedName, const QString&,
                       const QString&) override {
    offered.push_back(suggestedName);
    return Next();
  }
  QString OpenFileName(QWidget*, const QString&, const QString&) override { return Next(); }
  QString Next() {
    if (answers.empty()) return QString();
    const QString answer = answers.front();
    answers.pop_front();
    return answer;
  }
  std::deque<QString> answers;
  std::vector<QString> offered;
};

// Records the operations drawn on a canvas, split by generation: every generation's
// drawing ends with the red position bar.
class DrawingRecorder {
 public:
  void Attach(Canvas& canvas);
  std::vector<std::vector<CanvasOp>> generations;
  // Called after each generation's drawing with the number of generations drawn so far.
  std::function<void(int drawn)> afterGeneration;

 private:
  std::vector<CanvasOp> current_;
  QRgb pen_ = 0;
};

// A front end with no windows for reference runs: institutions by generation, every
// generation drawn on a canvas of the chart's size, and an action before a given turn.
class ReferenceHost final : public RunHost {
 public:
  ReferenceHost(int width, int height, int32_t groupCount, int32_t agentCount);
  ReferenceHost(const ReferenceHost&) = delete;  // the canvas reports to this object
  ReferenceHost& operator=(const ReferenceHost&) = delete;
  Switches CurrentSwitches(int32_t generation) override;
  void GenerationDone(const World& world, int32_t generation) override;
  void HandlePendingEvents() override;

  std::function<Switches(int32_t generation)> switches = [](int32_t) { return Switches{}; };
  std::function<void(int32_t turn)> beforeTurn;  // turn counts calls, from 0
  Canvas canvas;
  DrawingRecorder drawn;

 private:
  int width_;
  int height_;
  int32_t numGroups_;
  int32_t numAgents_;
  int32_t turn_ = 0;
  TracePoint last_;
};

class PanelTest : public ::testing::Test {
 protected:
  // Fresh windows as at start-up, the panel shown, both flags cleared, messages recorded,
  // files chosen by the test.
  void SetUp() override;
  void TearDown() override;

  // A click handled now, as by a user between runs.
  static void Click(QWidget* widget);
  // A click that the run loop handles at its next turn, with the other pending events.
  static void ClickAtNextTurn(QWidget* widget);

  // A right click as the window system delivers it, which is what opens context menus.
  static void RightClick(QWidget* window, QPoint at);
  // The context menu open now, if any.
  static QMenu* OpenMenu();
  // Opens the chart window's context menu and clicks `item`, which answers the file
  // dialog with `path` when it asks for a file.
  void PickFromChartMenu(QAction* item, const QString& path);

  static void SetRounds(int rounds);
  // Default Values, Ready, then Run Simulation with `rounds` generations.
  void RunDefaults(int rounds);

  RecordingPresenter presenter;
  RecordingChooser chooser;
  DrawingRecorder chart;

 private:
  MessagePresenter* previousPresenter_ = nullptr;
  FileChooser* previousChooser_ = nullptr;
};

}  // namespace vantorel::ui::testing

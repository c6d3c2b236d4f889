/*
 * Drives the application's real windows with simulated clicks and records what is drawn, one list
 * of canvas operations per generation. SetUp creates the forms, puts the test's own presenter and
 * chooser in place of the current ones and attaches a recorder to the chart; TearDown undoes this.
 * ReferenceHost feeds a simulation's generations through DrawGeneration to a canvas of its own
 * with the same kind of recorder, so the two recordings can be compared.
 */
#include "PanelFixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <ostream>

#include "Application.h"
#include "ChartWindow.h"
#include "ControlPanel.h"

namespace vantorel::ui {

// GoogleTest finds this by the argument's namespace, so it has to stay in CanvasOp's. The mask
// drops the alpha byte: 0xFFFF0000 prints as #ff0000.
void PrintTo(const CanvasOp& op, std::ostream* out) {
  switch (op.kind) {
    case CanvasOp::Kind::PenColor:
      *out << "PenColor(#" << std::hex << (op.color & 0xFFFFFFu) << std::dec << ")";
      return;
    case CanvasOp::Kind::PenWidth:
      *out << "PenWidth(" << op.x1 << ")";
      return;
    case CanvasOp::Kind::MoveTo:
      *out << "MoveTo(" << op.x1 << ", " << op.y1 << ")";
      return;
    case CanvasOp::Kind::LineTo:
      *out << "LineTo(" << op.x1 << ", " << op.y1 << ")";
      return;
    case CanvasOp::Kind::Rectangle:
      *out << "Rectangle(" << op.x1 << ", " << op.y1 << ", " << op.x2 << ", " << op.y2 << ")";
      return;
  }
}

}  // namespace vantorel::ui

namespace vantorel::ui::testing {

// The cast is unchecked: an Application must exist before any of these accessors is called.
Application& App() { return *static_cast<Application*>(QCoreApplication::instance()); }
ControlPanel& Panel() { return App().Panel(); }
ChartWindow& Chart() { return App().Chart(); }
RunControl& Control() { return App().Control(); }

void DrawingRecorder::Attach(Canvas& canvas) {
  canvas.onOperation = [this](const CanvasOp& op) {
    current_.push_back(op);
    if (op.kind == CanvasOp::Kind::PenColor) pen_ = op.color;
    // A rectangle drawn with the red pen closes a generation and is its last operation. The
    // handler gets the count so far, so generation 0 reports 1 and a handler waiting for 30 runs
    // after generation 29.
    if (op.kind == CanvasOp::Kind::Rectangle && pen_ == qRgb(255, 0, 0)) {
      generations.push_back(std::move(current_));
      current_.clear();
      if (afterGeneration) afterGeneration(static_cast<int>(generations.size()));
    }
  };
}

ReferenceHost::ReferenceHost(int width, int height, int32_t groupCount, int32_t agentCount)
    : canvas(QSize(width, height)), width_(width), height_(height), numGroups_(groupCount), numAgents_(agentCount) {
  // The canvas now holds a pointer to this object's recorder, so the host must stay where it was
  // built.
  drawn.Attach(canvas);
}

Switches ReferenceHost::CurrentSwitches(int32_t generation) { return switches(generation); }

void ReferenceHost::GenerationDone(const World& world, int32_t generation) {
  // Asks for the switches a second time, so the callback must give the same answer for the same
  // generation.
  DrawGeneration(canvas, width_, height_, switches(generation), world, numGroups_, generation, numAgents_, last_);
}

void ReferenceHost::HandlePendingEvents() {
  if (beforeTurn) beforeTurn(turn_);
  ++turn_;
}

void PanelTest::SetUp() {
  App().CreateForms();
  previousPresenter_ = SetPresenter(&presenter);
  previousChooser_ = SetChooser(&chooser);
  Control().stopRequested = false;
  Control().slowMotion = false;
  Panel().show();
  chart.Attach(Chart().ChartCanvas());
}

void PanelTest::TearDown() {
  // The presenter and chooser belong to the fixture, so the previous ones must be back before it
  // is destroyed.
  SetChooser(previousChooser_);
  SetPresenter(previousPresenter_);
  App().DestroyForms();
}

void PanelTest::Click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }

// Queues the click for the next time events are handled, instead of running it inside the drawing
// callback that asks for it. Several queued clicks arrive in the order they were asked for.
void PanelTest::ClickAtNextTurn(QWidget* widget) {
  QMetaObject::invokeMethod(
      widget, [widget] { QTest::mouseClick(widget, Qt::LeftButton); }, Qt::QueuedConnection);
}

void PanelTest::RightClick(QWidget* window, QPoint at) {
  // Sent to the native window, because Qt derives the context menu event there; a click sent
  // straight to the widget would open no menu. The window must have been shown.
  QTest::mouseClick(window->windowHandle(), Qt::RightButton, {}, at);
}

QMenu* PanelTest::OpenMenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

void PanelTest::PickFromChartMenu(QAction* item, const QString& path) {
  // Queued first, because the chooser is asked while the click on the item is being handled.
  chooser.answers.push_back(path);
  RightClick(&Chart(), QPoint(100, 100));
  QMenu* menu = OpenMenu();
  ASSERT_EQ(menu, Chart().menu);
  ASSERT_TRUE(item->isEnabled());
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
  EXPECT_EQ(OpenMenu(), nullptr) << "the menu closes";
}

void PanelTest::SetRounds(int rounds) { Panel().roundsEdit->setText(QString::number(rounds)); }

// Callers tick the institution boxes beforehand and count on Default Values keeping both those and
// the rounds.
void PanelTest::RunDefaults(int rounds) {
  SetRounds(rounds);
  Click(Panel().defaultValuesButton);
  Click(Panel().readyButton);
  Click(Panel().runButton);
}

}  // namespace vantorel::ui::testing

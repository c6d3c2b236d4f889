#include "PanelFixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "Application.h"
#include "RunState.h"
#include "Vantorel1.h"
#include "Vantorel2.h"

namespace vantorel::ui::testing {

void DrawingRecorder::Attach(Canvas& canvas) {
  canvas.onOperation = [this](const CanvasOp& op) {
    current_.push_back(op);
    if (op.kind == CanvasOp::Kind::PenColor) pen_ = op.color;
    if (op.kind == CanvasOp::Kind::Rectangle && pen_ == qRgb(255, 0, 0)) {
      generations.push_back(std::move(current_));
      current_.clear();
      if (afterGeneration) afterGeneration(static_cast<int>(generations.size()));
    }
  };
}

ReferenceHost::ReferenceHost(int width, int height, int32_t numGroups, int32_t numAgents)
    : canvas(QSize(width, height)), width_(width), height_(height), numGroups_(numGroups),
      numAgents_(numAgents) {
  drawn.Attach(canvas);
}

Switches ReferenceHost::CurrentSwitches(int32_t generation) { return switches(generation); }

void ReferenceHost::GenerationDone(const World& world, int32_t generation) {
  DrawGeneration(canvas, width_, height_, switches(generation), world, numGroups_, generation,
                 numAgents_, last_);
}

void ReferenceHost::HandlePendingEvents() {
  if (beforeTurn) beforeTurn(turn_);
  ++turn_;
}

void PanelTest::SetUp() {
  static_cast<Application*>(QCoreApplication::instance())->CreateForms();
  previousPresenter_ = SetPresenter(&presenter);
  previousChooser_ = SetChooser(&chooser);
  stopRequested = 0;
  slowMotion = 0;
  Form1->show();
  chart.Attach(Form2->ChartCanvas());
}

void PanelTest::TearDown() {
  SetChooser(previousChooser_);
  SetPresenter(previousPresenter_);
  static_cast<Application*>(QCoreApplication::instance())->DestroyForms();
}

void PanelTest::Click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }

void PanelTest::ClickAtNextTurn(QWidget* widget) {
  QMetaObject::invokeMethod(
      widget, [widget] { QTest::mouseClick(widget, Qt::LeftButton); }, Qt::QueuedConnection);
}

void PanelTest::RightClick(QWidget* window, QPoint at) {
  QTest::mouseClick(window->windowHandle(), Qt::RightButton, {}, at);
}

QMenu* PanelTest::OpenMenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

void PanelTest::PickFromChartMenu(QAction* item, const QString& path) {
  chooser.answers.push_back(path);
  RightClick(Form2, QPoint(100, 100));
  QMenu* menu = OpenMenu();
  ASSERT_EQ(menu, Form2->ChartMenu);
  ASSERT_TRUE(item->isEnabled());
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
  EXPECT_EQ(OpenMenu(), nullptr) << "the menu closes";
}

void PanelTest::SetRounds(int rounds) { Form1->txtRound->setText(QString::number(rounds)); }

void PanelTest::RunDefaults(int rounds) {
  SetRounds(rounds);
  Click(Form1->Button1);
  Click(Form1->SpeedButton4);
  Click(Form1->SpeedButton1);
}

}  // namespace vantorel::ui::testing

#include "Vantorel1.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>

#include "PanelLists.h"
#include "RunDriver.h"
#include "RunState.h"
#include "Vantorel2.h"

namespace vantorel::ui {

TForm1* Form1 = nullptr;

TForm1::TForm1() : Form(QStringLiteral("Vantorel"), 2, 1, 782, 211) {
  setObjectName(QStringLiteral("Form1"));
  CreateControls();
  SetTabOrder();
  BindHandlers();
}

void TForm1::BindHandlers() {
  const auto bind = [this](QPushButton* button, void (TForm1::*handler)(QObject*)) {
    connect(button, &QPushButton::clicked, this, [this, button, handler] { (this->*handler)(button); });
  };
  bind(SpeedButton2, &TForm1::SpeedButton2Click);
  bind(SpeedButton3, &TForm1::SpeedButton3Click);
  bind(SpeedButton5, &TForm1::SpeedButton5Click);
  bind(SpeedButton6, &TForm1::SpeedButton6Click);
  bind(SpeedButton1, &TForm1::SpeedButton1Click);
  bind(SpeedButton4, &TForm1::SpeedButton4Click);
  bind(Button1, &TForm1::Button1Click);
}

// Close All: stop a run in progress at its next turn, then close both windows.
void TForm1::SpeedButton2Click(QObject*) {
  stopRequested = 1;
  Form2->close();
  close();
}

// Stop Running: the run ends at its next turn; Run Simulation may be pressed again at once.
void TForm1::SpeedButton3Click(QObject*) {
  stopRequested = 1;
  SpeedButton1->setEnabled(true);
  SpeedButton5->setEnabled(true);
}

// Slow Motion: every following generation begins with a pause.
void TForm1::SpeedButton5Click(QObject*) {
  slowMotion = 1;
  SpeedButton5->setEnabled(false);
  SpeedButton6->setEnabled(true);
}

// Normal Speed: the pauses end from the next generation on.
void TForm1::SpeedButton6Click(QObject*) {
  slowMotion = 0;
  SpeedButton6->setEnabled(false);
  SpeedButton5->setEnabled(true);
}

// Run Simulation: runs a whole run inside this handler. The other handlers run nested in
// the run loop's handling of events, once per generation; a press of this button handled
// there starts a second run inside the first, which resumes when the second returns.
void TForm1::SpeedButton1Click(QObject*) {
  stopRequested = 0;
  slowMotion = 0;
  SpeedButton1->setEnabled(false);
  SpeedButton6->setEnabled(false);
  SetChartCaption();
  RunSimulation();
  SpeedButton1->setEnabled(true);
  SetChartCaption();
}

// Ready: place and show the chart window, and allow the run buttons.
void TForm1::SpeedButton4Click(QObject*) {
  PrepareChart();
  SpeedButton1->setEnabled(true);
  SpeedButton3->setEnabled(true);
  SpeedButton5->setEnabled(true);
  SpeedButton6->setEnabled(true);
}

// Default Values: pick the starred item of every list; nothing else changes.
void TForm1::Button1Click(QObject*) {
  for (const PanelList* list : kListsInDefaultOrder) {
    findChild<QComboBox*>(QString::fromLatin1(list->name))->setCurrentIndex(list->defaultIndex);
  }
}

Switches TForm1::InstitutionSwitches() const {
  Switches switches;
  switches[Institution::Segmentation] = cbxSegregation->isChecked();
  switches[Institution::Tax] = cbxTax->isChecked();
  return switches;
}

void TForm1::closeEvent(QCloseEvent* event) {
  event->ignore();
  QCoreApplication::exit(0);
}

}  // namespace vantorel::ui

#include "ControlPanel.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QShortcut>

#include "ChartWindow.h"
#include "GroupsWindow.h"
#include "InstitutionRows.h"
#include "PanelLists.h"
#include "RunControl.h"
#include "RunDriver.h"

namespace vantorel::ui {

// Each further institution's row makes the panel a row higher.
ControlPanel::ControlPanel(RunControl& control, ChartWindow& chart, GroupsWindow& groups)
    : Form(QStringLiteral("Vantorel"), 2, 1, 782, 211 + FurtherRowsHeight()),
      control_(control),
      chart_(chart),
      groups_(groups) {
  setObjectName(QStringLiteral("Form1"));
  CreateControls();
  SetTabOrder();
  BindHandlers();
  experimentItem = new QAction(QStringLiteral("Experiment…"), this);
  experimentItem->setObjectName(QStringLiteral("ExperimentItem"));
  experimentItem->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
  experimentItem->setShortcutContext(Qt::ApplicationShortcut);
  addAction(experimentItem);
  connect(experimentItem, &QAction::triggered, this, [this] {
    if (openExperiment) openExperiment();
  });
}

void ControlPanel::BindHandlers() {
  const auto bind = [this](QPushButton* button, void (ControlPanel::*handler)()) {
    connect(button, &QPushButton::clicked, this, handler);
  };
  bind(closeAllButton, &ControlPanel::OnCloseAllClicked);
  bind(stopButton, &ControlPanel::OnStopClicked);
  bind(slowMotionButton, &ControlPanel::OnSlowMotionClicked);
  bind(normalSpeedButton, &ControlPanel::OnNormalSpeedClicked);
  bind(runButton, &ControlPanel::OnRunClicked);
  bind(readyButton, &ControlPanel::OnReadyClicked);
  bind(defaultValuesButton, &ControlPanel::OnDefaultValuesClicked);
  bind(groupsButton, &ControlPanel::OnGroupsClicked);
  auto* groupsKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_G), this);
  groupsKey->setObjectName(QStringLiteral("GroupsShortcut"));
  groupsKey->setContext(Qt::ApplicationShortcut);
  connect(groupsKey, &QShortcut::activated, this, &ControlPanel::OnGroupsClicked);
}

// Close All: stop a run in progress at its next turn, then close the app's windows.
void ControlPanel::OnCloseAllClicked() {
  control_.stopRequested = true;
  chart_.close();
  groups_.close();
  close();
}

// Stop Running: the run ends at its next turn; Run Simulation may be pressed again at once.
void ControlPanel::OnStopClicked() {
  control_.stopRequested = true;
  runButton->setEnabled(true);
  slowMotionButton->setEnabled(true);
}

// Slow Motion: every following generation begins with a pause.
void ControlPanel::OnSlowMotionClicked() {
  control_.slowMotion = true;
  slowMotionButton->setEnabled(false);
  normalSpeedButton->setEnabled(true);
}

// Normal Speed: the pauses end from the next generation on.
void ControlPanel::OnNormalSpeedClicked() {
  control_.slowMotion = false;
  normalSpeedButton->setEnabled(false);
  slowMotionButton->setEnabled(true);
}

// Run Simulation: runs a whole run inside this handler. The other handlers run nested in
// the run loop's handling of events, once per generation; a press of this button handled
// there starts a second run inside the first, which resumes when the second returns.
void ControlPanel::OnRunClicked() {
  control_.stopRequested = false;
  control_.slowMotion = false;
  runButton->setEnabled(false);
  normalSpeedButton->setEnabled(false);
  chart_.ResetCaption();
  RunFromPanel(*this, chart_, groups_, control_);
  runButton->setEnabled(true);
  chart_.ResetCaption();
}

// Ready: place and show the chart window, and allow the run buttons.
void ControlPanel::OnReadyClicked() {
  chart_.ShowUnder(*this);
  runButton->setEnabled(true);
  stopButton->setEnabled(true);
  slowMotionButton->setEnabled(true);
  normalSpeedButton->setEnabled(true);
}

// Default Values: pick the starred item of every list; nothing else changes.
void ControlPanel::OnDefaultValuesClicked() {
  for (const PanelList* list : kListsInDefaultOrder) {
    findChild<QComboBox*>(QString::fromLatin1(list->name))->setCurrentIndex(list->defaultIndex);
  }
}

// Groups… (or Ctrl+G): show the Groups window in front; runs go on.
void ControlPanel::OnGroupsClicked() { groups_.ShowBeside(*this); }

Switches ControlPanel::InstitutionSwitches() const {
  Switches switches;
  for (const Institution i : kInstitutions) switches[i] = institutionRows[Index(i)].box->isChecked();
  return switches;
}

PerInstitution<QCheckBox*> ControlPanel::InstitutionBoxes() const {
  PerInstitution<QCheckBox*> boxes{};
  for (const Institution i : kInstitutions) boxes[Index(i)] = institutionRows[Index(i)].box;
  return boxes;
}

void ControlPanel::closeEvent(QCloseEvent* event) {
  event->ignore();
  QCoreApplication::exit(0);
}

}  // namespace vantorel::ui

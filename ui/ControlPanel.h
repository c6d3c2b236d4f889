#pragma once
// The control panel, the app's main window: the parameters of a run in five lists and
// seven fixed edit boxes, each institution's check box and cost list (made from the
// institution table, see InstitutionRows.h), the buttons that start, stop, slow down and
// speed up a run, and the progress bar with its scale. Ctrl+Shift+E, in any
// of the app's windows, opens the Experiment window; no control of the panel's is given to
// it.
#include <functional>

#include "Form.h"
#include "GenerationStep.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vantorel::ui {

class ChartWindow;
class GroupsWindow;
class ProgressBar;
struct RunControl;

class ControlPanel : public Form {
 public:
  // The panel steers runs through `control`, draws them on `chart` and shows their groups
  // in `groups`; the three outlive it.
  ControlPanel(RunControl& control, ChartWindow& chart, GroupsWindow& groups);

  // The controls, owned by the panel; the layout is in ControlPanelLayout.cpp.
  QPushButton* runButton;          // Run Simulation
  QPushButton* stopButton;         // Stop Running
  QPushButton* slowMotionButton;   // Slow Motion
  QPushButton* normalSpeedButton;  // Normal Speed
  QPushButton* readyButton;        // Ready
  QPushButton* closeAllButton;     // Close All
  QPushButton* defaultValuesButton;
  // Groups…, below the progress bar; Ctrl+G does the same from any of the app's windows.
  QPushButton* groupsButton;

  QLabel* agentCountLabel;
  QLabel* groupCountLabel;
  QLabel* gamesPerGenerationLabel;
  QLabel* mutationLabel;
  QLabel* migrationLabel;
  QLabel* roundsLabel;
  QLabel* benefitLabel;
  QLabel* costLabel;
  QLabel* seedLabel;
  QLabel* omegaLabel;
  QLabel* kappaLabel;
  QLabel* baseLineLabel;

  QLineEdit* groupCountEdit;
  QLineEdit* gamesPerGenerationEdit;
  QLineEdit* roundsEdit;
  QLineEdit* benefitEdit;
  QLineEdit* costEdit;
  QLineEdit* omegaEdit;
  QLineEdit* baseLineEdit;

  QComboBox* agentCountList;
  QComboBox* mutationList;
  QComboBox* migrationList;
  QComboBox* seedList;
  QComboBox* kappaList;

  // One institution's controls: its caption and check box, its cost's caption and list.
  struct InstitutionControls {
    QLabel* caption;
    QCheckBox* box;
    QLabel* costCaption;
    QComboBox* costList;
  };
  PerInstitution<InstitutionControls> institutionRows;
  // The first two institutions' boxes under their long-standing names.
  QCheckBox* segregationBox;
  QCheckBox* taxBox;

  // The progress bar and its scale: 0 at the left, then a quarter, a half, three quarters
  // and all of the run's generations, hidden until the first run.
  ProgressBar* progressBar;
  QLabel* scaleStartLabel;
  QLabel* scaleQuarterLabel;
  QLabel* scaleHalfLabel;
  QLabel* scaleThreeQuartersLabel;
  QLabel* scaleEndLabel;

  // Experiment… (Ctrl+Shift+E, application-wide), an action of the panel with no control
  // of its own; what it does is set by the application.
  QAction* experimentItem;
  std::function<void()> openExperiment;

  // The buttons' handlers.
  void OnRunClicked();
  void OnStopClicked();
  void OnSlowMotionClicked();
  void OnNormalSpeedClicked();
  void OnReadyClicked();
  void OnCloseAllClicked();
  void OnDefaultValuesClicked();
  void OnGroupsClicked();

  // The institutions as their check boxes stand now.
  Switches InstitutionSwitches() const;
  // The institutions' check boxes, in the order of the institutions.
  PerInstitution<QCheckBox*> InstitutionBoxes() const;

 protected:
  // Closing the panel ends the application once control is back in its event loop. The
  // panel stays on screen and working until then, so a run in progress goes on to its end.
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateControls();
  void CreateInstitutionRows();
  void SetTabOrder();
  void BindHandlers();

  RunControl& control_;
  ChartWindow& chart_;
  GroupsWindow& groups_;
};

}  // namespace vantorel::ui

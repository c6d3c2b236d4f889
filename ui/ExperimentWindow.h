#pragma once
// The Experiment window: a sweep of the runner's, planned, run, resumed and summed up from
// the app.
//
// An experiment is what `vantorel-cli sweep` runs: a list of values per model option and
// per institution at the start (on, off or both), replicates, a seed and a generator (and, from an experiment file,
// switch changes, cases and the rest of the sweep's options). The window opens an experiment
// file through the study layer's reading of it, or starts from the panel's current values;
// either way each option is an edit box that takes what the runner's option takes (a value,
// a comma list or a range). It shows the number of tasks as the values change, runs them on
// the sweep's worker pool (all cores unless told otherwise) with a progress bar and a
// Cancel, and writes the summary CSV and its record exactly as the runner's sweep writes
// them. A result already at the output is resumed or replaced only when the user says so.
// A complete result is summed up per group of replicates as `vantorel-cli summarize` does
// and drawn as `vantorel-plot` draws a sweep; both can be saved.
//
// Each task draws from its own stream, cut from the experiment's seed by its generator as
// the runner's sweep cuts it. The panel's runs keep the app's one stream, which no
// experiment draws from.
#include <QWidget>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ExperimentRun.h"
#include "ExperimentSummary.h"
#include "Institution.h"
#include "SweepOptions.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTimer;

namespace vantorel::ui {

class ControlPanel;

class ExperimentWindow : public QWidget {
 public:
  // Makes its experiment from `panel`'s values when asked; the panel outlives the window.
  explicit ExperimentWindow(ControlPanel& panel);
  // A run still going is cancelled, and recorded as such, before the window goes.
  ~ExperimentWindow() override;

  // Shows the window in front; the first time, with an experiment of the panel's values.
  void Open();

  // The experiment's options: one edit box per model option and per institution's starting
  // switch (named as the option, e.g. "migration", "tax"), then the replicates, the seed, the generator
  // and the burn-in.
  std::vector<QLineEdit*> modelEdits;
  std::array<QLineEdit*, kInstitutionCount> startingSwitchEdits;
  QLineEdit* replicatesEdit;
  QLineEdit* seedEdit;
  QComboBox* rngList;
  QLineEdit* burnInEdit;

  QPushButton* openFileButton;   // Open File…: an experiment file (TOML)
  QPushButton* fromPanelButton;  // From Panel: the panel's current values, one value each
  QLabel* sourceLabel;           // where the experiment came from
  QLabel* fileOnlyLabel;         // the file's options that have no box here
  QLabel* streamsLabel;          // how the tasks' streams are made

  QLineEdit* outputEdit;  // the summary CSV; its record is OUTPUT.toml
  QPushButton* outputButton;
  QSpinBox* jobsBox;   // tasks run at the same time
  QLabel* tasksLabel;  // the number of tasks, or what is wrong with the values

  QPushButton* runButton;
  QPushButton* cancelButton;
  QProgressBar* progressBar;  // tasks written, of all
  QLabel* statusLabel;        // how the last run ended

  QTableWidget* summaryTable;  // the complete result, summed up
  QComboBox* statList;         // the statistic drawn
  QComboBox* xList;            // the setting on the x axis
  QLabel* pictureLabel;        // the picture, or why there is none
  QPushButton* saveTableButton;
  QPushButton* savePictureButton;

  // The handlers of the buttons.
  void OnOpenFileClicked();
  void OnFromPanelClicked();
  void OnOutputClicked();
  // Checks the values, asks before continuing or replacing a result at the output, and
  // starts the run; what stops it is shown in a message.
  void OnRunClicked();
  // The tasks in progress stop after their generation; the complete rows stay.
  void OnCancelClicked();
  void OnSaveTableClicked();
  void OnSavePictureClicked();

  // True while a run is going.
  bool Running() const { return run_ != nullptr; }
  // The tasks finished so far, those of an earlier run included.
  int64_t TasksDone() const;
  // The experiment as the boxes stand, or the first problem with a value.
  std::optional<std::string> CurrentOptions(study::SweepOptions& options) const;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateControls();
  void FillFromPanel();
  void SetExperiment(const study::SweepOptions& options, const QString& source);
  void UpdateTasks();
  void SetRunning(bool running);
  void PollRun();
  void EndRun();
  void ClearSummary();
  void ShowSummary(const std::string& path);
  void ShowPicture();

  ControlPanel& panel_;
  bool filled_ = false;
  // The experiment as opened or made, for what has no box here (switch changes, cases, ...).
  study::SweepOptions base_;
  std::unique_ptr<ExperimentRun> run_;
  QTimer* poll_;
  std::optional<ExperimentSummary> summary_;
};

// The names offered for saved summaries.
inline constexpr const char* kSummaryFileName = "experiment-summary.csv";
inline constexpr const char* kPictureFileName = "experiment.png";
// The size of a saved picture: vantorel-plot's own.
inline constexpr pictures::PictureSize kSavedPictureSize{1200, 700};

}  // namespace vantorel::ui

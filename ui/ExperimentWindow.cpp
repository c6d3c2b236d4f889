/*
 * Lets the user set up a sweep, run it and look at its result in one window. Settings from the
 * defaults, the panel or a file go into base_ and the fields, and CurrentOptions lays the fields
 * over base_ whenever options are needed. OnRunClicked passes them to an ExperimentRun, which a
 * timer on the window's thread asks for its progress. Once it has ended, EndRun lets it go and has
 * a complete output summed up. summary_ keeps that result for the picture and the save buttons and
 * is empty when there is none.
 */
#include "ExperimentWindow.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "ChartExport.h"
#include "ControlPanel.h"
#include "FileChooser.h"
#include "MessagePresenter.h"
#include "ModelOptions.h"
#include "PanelReader.h"
#include "StreamChoice.h"
#include "SweepFile.h"
#include "SweepRecord.h"
#include "SweepSetup.h"
#include "TaskStreams.h"

namespace vantorel::ui {
namespace {

// The size the picture is shown at in the window.
constexpr pictures::PictureSize kShownPictureSize{720, 420};

QString Text(const std::string& text) { return QString::fromStdString(text); }
// Blanks around a typed value are cut off here, so they do not reach the option parser or the
// output path.
std::string Text(const QLineEdit* edit) { return edit->text().trimmed().toStdString(); }

// Lays out three pairs of label and box per row. Index 4 goes to row 4 / 3 = 1 and, since 4 % 3 =
// 1, to grid columns 2 and 3. `index` is the caller's running count, so the options fill the grid
// row by row in the order they are added.
QLineEdit* AddOption(QGridLayout* grid, int index, const QString& name, const QString& help, QWidget* parent) {
  constexpr int kColumns = 3;
  auto* label = new QLabel(QStringLiteral("--") + name, parent);
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  // Wide enough for a short list of values in every column.
  edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0,0.2,0.4,0.6")));
  edit->setToolTip(help);
  label->setToolTip(help);
  label->setBuddy(edit);
  grid->addWidget(label, index / kColumns, 2 * (index % kColumns));
  grid->addWidget(edit, index / kColumns, 2 * (index % kColumns) + 1);
  return edit;
}

QPushButton* AddButton(QWidget* parent, const char* name, const QString& caption) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

QLabel* AddLabel(QWidget* parent, const char* name) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

// The options that only an experiment file sets, as the file gave them.
QString FileOnlyText(const study::SweepOptions& o) {
  // Only values other than the ones tested for here are listed, so a plain experiment gives an
  // empty text and SetExperiment hides the label. These settings have no field in the window; they
  // reach the run through base_.
  QStringList parts;
  for (const std::string& text : o.switchChanges) parts << QStringLiteral("--switch %1").arg(Text(text));
  for (const std::string& text : o.cases) parts << QStringLiteral("--case %1").arg(Text(text));
  if (!o.spacing.empty()) parts << QStringLiteral("--stream-spacing %1").arg(Text(o.spacing));
  if (o.shard != "1/1") parts << QStringLiteral("--shard %1").arg(Text(o.shard));
  if (!o.trajectories.empty()) parts << QStringLiteral("--trajectories %1").arg(Text(o.trajectories));
  if (o.every != 1) parts << QStringLiteral("--every %1").arg(o.every);
  if (o.perGroup) parts << QStringLiteral("--per-group");
  if (o.trajectoriesCompression != "none") {
    parts << QStringLiteral("--trajectories-compression %1").arg(Text(o.trajectoriesCompression));
  }
  if (parts.isEmpty()) return QString();
  return QStringLiteral("Also from the file: %1").arg(parts.join(QStringLiteral(", ")));
}

QString SaveFailure(const QString& what, const QString& path, const QString& reason) {
  return QStringLiteral("%1 could not be saved to %2: %3.").arg(what, QDir::toNativeSeparators(path), reason);
}

}  // namespace

ExperimentWindow::ExperimentWindow(ControlPanel& panel) : panel_(panel) {
  setObjectName(QStringLiteral("ExperimentWindow"));
  setWindowTitle(QStringLiteral("Vantorel Experiment"));
  CreateControls();
  poll_ = new QTimer(this);
  // Twenty looks a second. The timer runs only from a successful start in OnRunClicked until
  // EndRun.
  poll_->setInterval(50);
  connect(poll_, &QTimer::timeout, this, [this] { PollRun(); });
  // Comes last because it writes into the widgets made above. filled_ is not set here, so that
  // Open can still put the panel's values in place of these defaults.
  SetExperiment(study::DefaultSweepOptions(), QStringLiteral("the runner's defaults"));
}

// If a run is still going, destroying run_ cancels it and waits for its thread, so the window's
// destruction can take until the tasks have stopped.
ExperimentWindow::~ExperimentWindow() = default;

// Builds the settings and the run's controls on the left and the result on the right. Signals are
// connected at the end, so that the values set while building call no handler.
void ExperimentWindow::CreateControls() {
  auto* columns = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  columns->addLayout(left, 1);
  columns->addLayout(right, 1);

  auto* source = new QHBoxLayout;
  openFileButton = AddButton(this, "OpenFileButton", QStringLiteral("Open File…"));
  fromPanelButton = AddButton(this, "FromPanelButton", QStringLiteral("From Panel"));
  sourceLabel = AddLabel(this, "SourceLabel");
  source->addWidget(openFileButton);
  source->addWidget(fromPanelButton);
  source->addWidget(sourceLabel, 1);
  left->addLayout(source);

  auto* grid = new QGridLayout;
  int index = 0;
  // modelEdits follows the order of ModelOptions(). SetExperiment and CurrentOptions pair a field
  // with its option by index alone, so this order must be kept.
  for (const study::ModelOption& option : study::ModelOptions()) {
    modelEdits.push_back(AddOption(grid, index++, QString::fromLatin1(option.flag + 2),
                                   QString::fromLatin1(option.help) + QStringLiteral(": a value, a comma list or a "
                                                                                     "range START:END:STEP"),
                                   this));
  }
  for (const Institution i : kInstitutions) {
    startingSwitchEdits[Index(i)] = AddOption(grid, index++, QString::fromLatin1(Info(i).name),
                                              QStringLiteral("on, off or on,off at the start"), this);
  }
  replicatesEdit = AddOption(grid, index++, QStringLiteral("replicates"), QStringLiteral("runs per grid point"), this);
  seedEdit = AddOption(grid, index++, QStringLiteral("seed"),
                       QStringLiteral("stream state from which the tasks' streams are cut"), this);
  burnInEdit = AddOption(grid, index++, QStringLiteral("burn-in"),
                         QStringLiteral("statistics over generations G and later (counted from 0)"), this);
  rngList = new QComboBox(this);
  rngList->setObjectName(QStringLiteral("rng"));
  rngList->addItems({QStringLiteral("minstd"), QStringLiteral("splitmix64"), QStringLiteral("philox")});
  auto* rngLabel = new QLabel(QStringLiteral("--rng"), this);
  rngLabel->setBuddy(rngList);
  // The same placing rule as in AddOption, written out because that makes only edit boxes; the 3
  // must stay equal to kColumns there.
  grid->addWidget(rngLabel, index / 3, 2 * (index % 3));
  grid->addWidget(rngList, index / 3, 2 * (index % 3) + 1);
  left->addLayout(grid);

  fileOnlyLabel = AddLabel(this, "FileOnlyLabel");
  left->addWidget(fileOnlyLabel);
  streamsLabel = AddLabel(this, "StreamsLabel");
  streamsLabel->setText(QStringLiteral(
      "Random streams: task N draws from a stream of its own, cut from --seed by --rng exactly as `vantorel-cli "
      "sweep` cuts it (philox from seed 1 unless set here or in the file). The panel's runs keep the app's one "
      "stream; an experiment neither draws from it nor moves it."));
  left->addWidget(streamsLabel);

  auto* output = new QHBoxLayout;
  output->addWidget(new QLabel(QStringLiteral("Summary CSV:"), this));
  outputEdit = new QLineEdit(this);
  outputEdit->setObjectName(QStringLiteral("output"));
  outputEdit->setToolTip(QStringLiteral("the sweep's summary rows; its record is written beside it as FILE.toml"));
  output->addWidget(outputEdit, 1);
  outputButton = AddButton(this, "OutputButton", QStringLiteral("Choose…"));
  output->addWidget(outputButton);
  output->addWidget(new QLabel(QStringLiteral("Jobs:"), this));
  jobsBox = new QSpinBox(this);
  jobsBox->setObjectName(QStringLiteral("jobs"));
  jobsBox->setRange(1, 4096);
  jobsBox->setToolTip(QStringLiteral("tasks run at the same time (default: the cores this process may use)"));
  output->addWidget(jobsBox);
  left->addLayout(output);

  tasksLabel = AddLabel(this, "TasksLabel");
  left->addWidget(tasksLabel);
  auto* run = new QHBoxLayout;
  runButton = AddButton(this, "RunButton", QStringLiteral("Run"));
  cancelButton = AddButton(this, "CancelButton", QStringLiteral("Cancel"));
  cancelButton->setEnabled(false);
  progressBar = new QProgressBar(this);
  progressBar->setObjectName(QStringLiteral("ProgressBar"));
  // A range of 0 to 0 would make Qt show its busy animation, so the idle bar has one step.
  progressBar->setRange(0, 1);
  progressBar->setValue(0);
  progressBar->setFormat(QStringLiteral("%v of %m tasks"));
  run->addWidget(runButton);
  run->addWidget(cancelButton);
  run->addWidget(progressBar, 1);
  left->addLayout(run);
  statusLabel = AddLabel(this, "StatusLabel");
  left->addWidget(statusLabel);
  left->addStretch(1);

  summaryTable = new QTableWidget(this);
  summaryTable->setObjectName(QStringLiteral("SummaryTable"));
  summaryTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
  summaryTable->verticalHeader()->setVisible(false);
  summaryTable->setMinimumHeight(160);
  right->addWidget(summaryTable, 1);
  auto* choices = new QHBoxLayout;
  statList = new QComboBox(this);
  statList->setObjectName(QStringLiteral("StatList"));
  xList = new QComboBox(this);
  xList->setObjectName(QStringLiteral("XList"));
  saveTableButton = AddButton(this, "SaveTableButton", QStringLiteral("Save Table…"));
  savePictureButton = AddButton(this, "SavePictureButton", QStringLiteral("Save Picture…"));
  choices->addWidget(new QLabel(QStringLiteral("Statistic:"), this));
  choices->addWidget(statList, 1);
  choices->addWidget(new QLabel(QStringLiteral("x axis:"), this));
  choices->addWidget(xList, 1);
  choices->addWidget(saveTableButton);
  choices->addWidget(savePictureButton);
  right->addLayout(choices);
  pictureLabel = AddLabel(this, "PictureLabel");
  pictureLabel->setAlignment(Qt::AlignCenter);
  pictureLabel->setMinimumSize(kShownPictureSize.width, kShownPictureSize.height);
  right->addWidget(pictureLabel);
  // Needs the result widgets made above, and gives them the same empty state that they have
  // between a start and its result.
  ClearSummary();

  const auto bind = [this](QPushButton* button, void (ExperimentWindow::*handler)()) {
    connect(button, &QPushButton::clicked, this, handler);
  };
  bind(openFileButton, &ExperimentWindow::OnOpenFileClicked);
  bind(fromPanelButton, &ExperimentWindow::OnFromPanelClicked);
  bind(outputButton, &ExperimentWindow::OnOutputClicked);
  bind(runButton, &ExperimentWindow::OnRunClicked);
  bind(cancelButton, &ExperimentWindow::OnCancelClicked);
  bind(saveTableButton, &ExperimentWindow::OnSaveTableClicked);
  bind(savePictureButton, &ExperimentWindow::OnSavePictureClicked);
  // The task line follows these fields at each change. textChanged also reports texts set by code,
  // which is why SetExperiment blocks the signals while it fills the fields.
  std::vector<QLineEdit*> edits = modelEdits;
  edits.insert(edits.end(), startingSwitchEdits.begin(), startingSwitchEdits.end());
  edits.insert(edits.end(), {replicatesEdit, seedEdit, burnInEdit, outputEdit});
  for (QLineEdit* edit : edits) connect(edit, &QLineEdit::textChanged, this, [this] { UpdateTasks(); });
  connect(rngList, &QComboBox::currentTextChanged, this, [this] { UpdateTasks(); });
  connect(jobsBox, &QSpinBox::valueChanged, this, [this] { UpdateTasks(); });
  connect(statList, &QComboBox::currentTextChanged, this, [this] { ShowPicture(); });
  connect(xList, &QComboBox::currentTextChanged, this, [this] { ShowPicture(); });
}

// Takes the panel's values only while nothing has filled the fields, so that reopening the window
// keeps what was typed. From Panel and an opened file count as filling too. The calls after show()
// bring a window that is already open to the front.
void ExperimentWindow::Open() {
  if (!filled_) FillFromPanel();
  show();
  raise();
  activateWindow();
}

void ExperimentWindow::OnFromPanelClicked() { FillFromPanel(); }

void ExperimentWindow::FillFromPanel() {
  filled_ = true;
  // Starting from fresh defaults, not from base_, drops whatever an earlier file had set outside
  // the fields. The output path is left alone, since SetExperiment does not touch it.
  study::SweepOptions options = study::DefaultSweepOptions();
  std::optional<RunParameters> p = ReadPanel(panel_, Presenter());
  // Without a full set of panel values the fields get the defaults and the source line says why.
  // filled_ is set by then, so the next Open does not try again; the From Panel button does.
  if (!p) {
    SetExperiment(options, QStringLiteral("the runner's defaults (a list on the panel has no value picked)"));
    return;
  }
  const auto model = study::ModelOptions();
  // modelValues is indexed like ModelOptions(), so the same i picks the option, its field in the
  // panel's parameters and its text.
  for (size_t i = 0; i < model.size(); ++i) options.modelValues[i] = study::FormatField(model[i], *p);
  for (const Institution i : kInstitutions) options.startingSwitches[Index(i)] = StartsOn(*p, i) ? "on" : "off";
  SetExperiment(options, QStringLiteral("the panel's values"));
}

void ExperimentWindow::OnOpenFileClicked() {
  const QString path = Chooser().OpenFileName(this, QStringLiteral("Open Experiment"),
                                              QStringLiteral("Experiment file (*.toml);;All files (*)"));
  if (path.isEmpty()) return;
  study::SweepOptions options = study::DefaultSweepOptions();
  // The file is read into a local copy, so one that cannot be used leaves the fields, base_ and
  // filled_ as they were.
  if (auto problem = study::ReadSweepFile(path.toStdString(), options)) {
    Presenter().ShowMessage(this, QStringLiteral("The experiment file cannot be used: %1").arg(Text(*problem)));
    return;
  }
  filled_ = true;
  // A result's record (RESULT.csv.toml) names the result it belongs to, which a run
  // resumes or replaces.
  if (options.output.empty() && path.endsWith(QStringLiteral(".csv.toml"))) {
    // Takes the 5 characters of `.toml` off the end: `runs/a.csv.toml` gives `runs/a.csv`.
    options.output = path.chopped(5).toStdString();
  }
  // Set here and not in SetExperiment, so that a file naming no output keeps the path already
  // chosen. The change signal works out the task line with the old fields once; SetExperiment then
  // does it again with the new ones.
  if (!options.output.empty()) outputEdit->setText(Text(options.output));
  SetExperiment(options, QDir::toNativeSeparators(path));
}

// Makes `options` the new base and copies the parts that have a field into the fields. Signals
// stay blocked meanwhile, because each change would otherwise call UpdateTasks on a mix of old and
// new values; it is called once at the end instead.
void ExperimentWindow::SetExperiment(const study::SweepOptions& options, const QString& source) {
  base_ = options;
  const QSignalBlocker blockJobs(jobsBox);
  const QSignalBlocker blockRng(rngList);
  for (size_t i = 0; i < modelEdits.size(); ++i) {
    const QSignalBlocker block(modelEdits[i]);
    modelEdits[i]->setText(Text(options.modelValues[i]));
  }
  for (const Institution i : kInstitutions) {
    const QSignalBlocker block(startingSwitchEdits[Index(i)]);
    startingSwitchEdits[Index(i)]->setText(Text(options.startingSwitches[Index(i)]));
  }
  for (const auto& [edit, text] :
       {std::pair{replicatesEdit, std::to_string(options.replicates)}, std::pair{seedEdit, options.seed},
        std::pair{burnInEdit, std::to_string(options.burnIn)}}) {
    const QSignalBlocker block(edit);
    edit->setText(Text(text));
  }
  // The list is not editable, so a name that is not among its items would leave the choice as it
  // was.
  rngList->setCurrentText(Text(options.rng));
  // The box holds the number within its range of 1 to 4096, and CurrentOptions reads back what the
  // box holds.
  jobsBox->setValue(options.jobs);
  sourceLabel->setText(QStringLiteral("Experiment: %1").arg(source));
  fileOnlyLabel->setText(FileOnlyText(options));
  fileOnlyLabel->setVisible(!fileOnlyLabel->text().isEmpty());
  UpdateTasks();
}

// Starts from base_, so that settings without a field, such as cases, a shard or trajectories,
// come through, and then has each field parsed under its option name. It stops at the first text
// that is refused; `options` is then only partly set, and the callers use it no further.
std::optional<std::string> ExperimentWindow::CurrentOptions(study::SweepOptions& options) const {
  options = base_;
  std::vector<std::pair<std::string, const QLineEdit*>> fields;
  const auto model = study::ModelOptions();
  // The flag without its two leading dashes is the name SetSweepOption is given, as with the names
  // written out below.
  for (size_t i = 0; i < model.size(); ++i) fields.emplace_back(model[i].flag + 2, modelEdits[i]);
  for (const Institution i : kInstitutions) fields.emplace_back(Info(i).name, startingSwitchEdits[Index(i)]);
  fields.emplace_back("replicates", replicatesEdit);
  fields.emplace_back("seed", seedEdit);
  fields.emplace_back("burn-in", burnInEdit);
  for (const auto& [name, edit] : fields) {
    if (auto problem = study::SetSweepOption(name, Text(edit), options)) return problem;
  }
  if (auto problem = study::SetSweepOption("rng", rngList->currentText().toStdString(), options)) return problem;
  options.jobs = jobsBox->value();
  options.output = Text(outputEdit);
  // Whatever base_ brought along, resuming and replacing are decided anew for each run by the
  // questions in OnRunClicked.
  options.resume = false;
  options.force = false;
  options.dryRun = false;
  return std::nullopt;
}

// Makes the same two checks as OnRunClicked, so the line tells beforehand what Run would object to
// in the settings. It does not itself ask for an output file, so a number of tasks can be shown
// while none is chosen.
void ExperimentWindow::UpdateTasks() {
  study::SweepOptions options;
  auto problem = CurrentOptions(options);
  study::SweepSetup setup;
  if (!problem) problem = study::PrepareSweep(options, setup);
  if (problem) {
    tasksLabel->setText(QStringLiteral("Cannot run: %1").arg(Text(*problem)));
    return;
  }
  const int64_t all = setup.grid.TaskCount();
  // `tasks` is what this run covers and `all` is the whole grid; the text names both only when a
  // shard makes them differ.
  const int64_t tasks = setup.shard.Size(all);
  QString text = QStringLiteral("%1 tasks").arg(tasks);
  if (tasks != all) text += QStringLiteral(" (shard %1 of a sweep of %2)").arg(Text(options.shard)).arg(all);
  // The test takes the whole sweep's count, so a small shard of a sweep whose streams overlap is
  // warned about as well. It is only a warning and does not keep the run from starting.
  if (study::StreamsWrap(setup.settings.kind, all, setup.settings.spacing)) {
    text += QStringLiteral(
                "; warning: %1 tasks spaced %2 draws apart need more than the period of %3, so their streams "
                "overlap: use philox, or fewer tasks")
                .arg(all)
                .arg(setup.settings.spacing)
                .arg(QString::fromLatin1(study::RngName(setup.settings.kind)));
  }
  tasksLabel->setText(text);
}

void ExperimentWindow::OnOutputClicked() {
  const QString path = Chooser().SaveFileName(this, QStringLiteral("Summary CSV"), QStringLiteral("experiment.csv"),
                                              QStringLiteral("CSV file (*.csv)"), QStringLiteral("csv"));
  // An empty path means that no file was chosen, and the field then keeps its text. Otherwise the
  // change signal brings the task line up to date.
  if (!path.isEmpty()) outputEdit->setText(path);
}

void ExperimentWindow::OnRunClicked() {
  // run_ is set from a successful start until EndRun lets the run go, so there is one run at a
  // time.
  if (run_) return;
  study::SweepOptions options;
  std::optional<std::string> problem = CurrentOptions(options);
  study::SweepSetup setup;
  if (!problem) problem = study::PrepareSweep(options, setup);
  if (!problem && !options.ToFile()) problem = "choose a file for the summary CSV";
  if (problem) {
    Presenter().ShowMessage(this, QStringLiteral("The experiment cannot run: %1.").arg(Text(*problem)));
    return;
  }
  // Looks at the output before anything is started, so that the user decides about rows already
  // there. If neither case below applies, no question is asked and both flags stay false.
  const study::ExistingResult existing = study::LookAtOutput(options, study::SweepExperiment(options, setup));
  const QString output = QDir::toNativeSeparators(Text(options.output));
  if (existing.kind == study::ExistingResult::Kind::SameExperiment) {
    const int answer = Presenter().Ask(
        this,
        QStringLiteral("%1 holds %2 of %3 tasks of this experiment (%4). Resume runs only the tasks it lacks; "
                       "Replace runs them all again.")
            .arg(output)
            .arg(existing.tasksDone)
            .arg(existing.tasksTotal)
            .arg(Text(existing.status)),
        {QStringLiteral("Resume"), QStringLiteral("Replace"), QStringLiteral("Cancel")});
    // The answer is the position of the button in the list: 0 is Resume and 1 is Replace. Any
    // other value gives up before a flag is set or a run started.
    if (answer != 0 && answer != 1) return;
    (answer == 0 ? options.resume : options.force) = true;
  } else if (existing.kind == study::ExistingResult::Kind::Other) {
    const int answer = Presenter().Ask(
        this,
        QStringLiteral("%1 exists and is not a result of this experiment. Replace it and its record?").arg(output),
        {QStringLiteral("Replace"), QStringLiteral("Cancel")});
    // Replace stands first in this list, so here it is 0. Resuming is not offered, since the rows
    // belong to something else.
    if (answer != 0) return;
    options.force = true;
  }
  // run_ is filled only on success, so after an error it is still empty and Run can be pressed
  // again. `options` is moved from here; later code asks the run for its options.
  if (auto error = ExperimentRun::Start(std::move(options), run_)) {
    Presenter().ShowMessage(this, QStringLiteral("The experiment cannot run: %1.").arg(Text(*error)));
    return;
  }
  // The earlier result goes only once the new run has started, so a refusal or a cancelled
  // question leaves it on screen.
  ClearSummary();
  // The bar counts the run's whole share, rows already written included: resuming with 30 of 100
  // tasks done starts it at 30.
  progressBar->setRange(0, static_cast<int>(run_->Tasks()));
  progressBar->setValue(static_cast<int>(run_->AlreadyDone()));
  statusLabel->setText(
      run_->AlreadyDone() > 0
          ? QStringLiteral("Resuming: %1 of %2 tasks are written already.").arg(run_->AlreadyDone()).arg(run_->Tasks())
          : QStringLiteral("Running %1 tasks.").arg(run_->Tasks()));
  SetRunning(true);
  poll_->start();
}

// Only makes the request and returns, so the window stays live. The run remains in run_ until
// PollRun finds it ended, and the button is disabled because a second request would add nothing.
void ExperimentWindow::OnCancelClicked() {
  if (!run_) return;
  run_->Cancel();
  cancelButton->setEnabled(false);
  statusLabel->setText(QStringLiteral("Cancelling: the tasks in progress stop after their generation."));
}

// After EndRun has let the run go, the bar still holds its last count, so the answer stays the
// same.
int64_t ExperimentWindow::TasksDone() const { return run_ ? run_->Done() : progressBar->value(); }

// Locks whatever could change the experiment or start another while one runs, and gives Cancel the
// opposite state. The result's lists and save buttons are left out, because they depend on
// summary_ and not on the run.
void ExperimentWindow::SetRunning(bool running) {
  std::vector<QWidget*> settings(modelEdits.begin(), modelEdits.end());
  settings.insert(settings.end(), startingSwitchEdits.begin(), startingSwitchEdits.end());
  settings.insert(settings.end(), {replicatesEdit, seedEdit, rngList, burnInEdit, outputEdit, outputButton, jobsBox,
                                   openFileButton, fromPanelButton, runButton});
  for (QWidget* widget : settings) widget->setEnabled(!running);
  cancelButton->setEnabled(running);
}

void ExperimentWindow::PollRun() {
  if (!run_) return;
  // Tasks may finish between this reading and the test for the end; EndRun reads the count once
  // more, so the bar still ends on the final number.
  progressBar->setValue(static_cast<int>(run_->Done()));
  if (run_->Ended()) EndRun();
}

// Called by PollRun when the pool has returned, and by closeEvent right after a cancel. In the
// second case Finish blocks the window until the tasks in progress have stopped.
void ExperimentWindow::EndRun() {
  poll_->stop();
  const RunEnding ending = run_->Finish();
  progressBar->setValue(static_cast<int>(run_->Done()));
  // A copy, because run_.reset() destroys the options it comes from and ShowSummary needs the path
  // afterwards.
  const std::string output = run_->Options().output;
  // The run is let go before the controls are unlocked, since OnRunClicked does nothing while run_
  // is set.
  run_.reset();
  SetRunning(false);
  statusLabel->setText(Text(ending.message));
  if (ending.failed) Presenter().ShowError(Text(ending.message));
  // A cancelled run is neither failed nor complete: its message goes to the status line alone, and
  // no summary is made of its partial output.
  if (ending.complete) ShowSummary(output);
}

void ExperimentWindow::closeEvent(QCloseEvent* event) {
  // Closing during a run cancels it and waits for it, so the ending is recorded before the window
  // goes. The complete rows stay in the output for a later resume.
  if (run_) {
    run_->Cancel();
    EndRun();
  }
  event->accept();
}

void ExperimentWindow::ClearSummary() {
  // Emptied first, since ShowPicture and the save handlers return at once without a summary. The
  // two lists are cleared with their signals blocked, as clearing them would otherwise call
  // ShowPicture.
  summary_.reset();
  summaryTable->clear();
  summaryTable->setRowCount(0);
  summaryTable->setColumnCount(0);
  const QSignalBlocker blockStat(statList);
  const QSignalBlocker blockX(xList);
  statList->clear();
  xList->clear();
  pictureLabel->setPixmap(QPixmap());
  pictureLabel->setText(QStringLiteral("The summary and its picture appear here when a run is complete."));
  saveTableButton->setEnabled(false);
  savePictureButton->setEnabled(false);
}

void ExperimentWindow::ShowSummary(const std::string& path) {
  ClearSummary();
  ExperimentSummary summary;
  // On a problem the state ClearSummary left stands: summary_ is empty and both save buttons are
  // off. Only the text in the picture's place changes, to give the reason.
  if (auto problem = SummarizeExperiment(path, summary)) {
    pictureLabel->setText(QStringLiteral("The result cannot be summed up: %1").arg(Text(*problem)));
    return;
  }
  // A reference into the local `summary`, so it must not be used after the move into summary_
  // further down.
  const tables::TextTable& table = summary.shown;
  summaryTable->setColumnCount(static_cast<int>(table.header.size()));
  summaryTable->setRowCount(static_cast<int>(table.rows.size()));
  QStringList header;
  for (const std::string& name : table.header) header << Text(name);
  summaryTable->setHorizontalHeaderLabels(header);
  for (size_t r = 0; r < table.rows.size(); ++r) {
    for (size_t c = 0; c < table.rows[r].size(); ++c) {
      auto* item = new QTableWidgetItem(Text(table.rows[r][c]));
      // `numeric` holds one flag per column; numbers are set to the right so that their digits
      // line up.
      if (table.numeric[c]) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      // The table takes ownership of the item, and clear() in ClearSummary deletes it.
      summaryTable->setItem(static_cast<int>(r), static_cast<int>(c), item);
    }
  }
  summaryTable->resizeColumnsToContents();
  // A result of an earlier version may lack a usual statistic: the table says it left it out.
  QStringList notes;
  for (const std::string& note : summary.notes) notes << Text(note);
  summaryTable->setToolTip(notes.join(QLatin1Char('\n')));
  {
    // The first item added to an empty list becomes current and would signal a change. With the
    // signals blocked, the picture is drawn once, by the call at the end, when both lists and
    // summary_ are set.
    const QSignalBlocker blockStat(statList);
    const QSignalBlocker blockX(xList);
    for (const std::string& stat : summary.stats) statList->addItem(Text(stat));
    for (const std::string& x : summary.xChoices) xList->addItem(Text(x));
  }
  summary_ = std::move(summary);
  saveTableButton->setEnabled(true);
  ShowPicture();
}

void ExperimentWindow::ShowPicture() {
  if (!summary_) return;
  std::string problem;
  // The file name only selects PNG as the encoding. The picture comes back as bytes and goes
  // straight into the pixmap, so no file of that name is involved.
  const auto png = DrawExperiment(*summary_, statList->currentText().toStdString(), xList->currentText().toStdString(),
                                  "shown.png", kShownPictureSize, problem);
  QPixmap pixmap;
  if (png && pixmap.loadFromData(reinterpret_cast<const uchar*>(png->data()), static_cast<uint>(png->size()), "PNG")) {
    pictureLabel->setPixmap(pixmap);
    savePictureButton->setEnabled(true);
    return;
  }
  // Reached, for instance, when no varied setting can serve as x axis or too many settings vary.
  // The reason takes the picture's place and only the picture's save button goes off; the table
  // can still be saved.
  pictureLabel->setPixmap(QPixmap());
  pictureLabel->setText(Text(problem));
  savePictureButton->setEnabled(false);
}

void ExperimentWindow::OnSaveTableClicked() {
  if (!summary_) return;
  const QString path = Chooser().SaveFileName(this, QStringLiteral("Save Table"), QString::fromLatin1(kSummaryFileName),
                                              QStringLiteral("CSV file (*.csv)"), QStringLiteral("csv"));
  if (path.isEmpty()) return;
  // Writes summary_->table and not the shown one, so the file keeps the numbers that the window
  // displays shortened.
  if (const auto problem = ReplaceFile(path, SummaryCsv(*summary_))) {
    Presenter().ShowError(SaveFailure(QStringLiteral("The summary table"), path, *problem));
  }
}

void ExperimentWindow::OnSavePictureClicked() {
  if (!summary_) return;
  const QString path = Chooser().SaveFileName(
      this, QStringLiteral("Save Picture"), QString::fromLatin1(kPictureFileName),
      QStringLiteral("PNG image (*.png);;SVG image (*.svg);;PDF document (*.pdf)"), QStringLiteral("png"));
  if (path.isEmpty()) return;
  const QString what = QStringLiteral("The picture");
  // The name is checked before any drawing, because its extension decides the encoding and a typed
  // name may carry one that the filters do not offer.
  if (!pictures::HasPictureExtension(path.toStdString())) {
    Presenter().ShowError(SaveFailure(what, path, QStringLiteral("the name must end in .png, .svg or .pdf")));
    return;
  }
  std::string problem;
  // Draws the picture anew at the saved size and in the chosen format instead of storing the
  // pixmap on screen. It is complete in memory before ReplaceFile is called, so a drawing that
  // fails leaves a file already at that path as it was.
  const auto picture =
      DrawExperiment(*summary_, statList->currentText().toStdString(), xList->currentText().toStdString(),
                     path.toStdString(), kSavedPictureSize, problem);
  if (!picture) {
    Presenter().ShowError(SaveFailure(what, path, Text(problem)));
    return;
  }
  if (const auto failure = ReplaceFile(path, *picture)) Presenter().ShowError(SaveFailure(what, path, *failure));
}

}  // namespace vantorel::ui

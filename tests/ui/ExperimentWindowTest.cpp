// The Experiment window driven through its widgets, against the real runner: an experiment
// made from the panel's values or opened from a file writes, byte for byte, the summary
// CSV and record that `vantorel-cli sweep` writes for the same experiment; a cancelled run
// resumes (in the app or with the runner's --resume) to the uninterrupted result; an
// existing result is continued or replaced only when the user says so; the summary table
// and the picture are summarize's and vantorel-plot's.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Application.h"
#include "ChartWindow.h"
#include "CliProcess.h"
#include "ControlPanel.h"
#include "ExperimentWindow.h"
#include "ModelOptions.h"
#include "PanelFixture.h"
#include "PanelReader.h"
#include "ProcessStream.h"
#include "UsableCores.h"

namespace vantorel::ui::testing {
namespace {

namespace fs = std::filesystem;
using vantorel::testing::CliResult;
using vantorel::testing::Lines;
using vantorel::testing::ReadFile;
using vantorel::testing::RunCli;
using vantorel::testing::ScratchPath;
using Args = std::vector<std::string>;

ExperimentWindow& Window() { return App().Experiment(); }

// The record without the provenance lines that name how, where and when it was made.
std::string WithoutCircumstances(const std::string& record) {
  std::string kept;
  for (const std::string& line : Lines(record)) {
    bool circumstance = false;
    for (const char* key : {"command_line = ", "host = ", "started = ", "ended = "}) {
      circumstance = circumstance || line.starts_with(key);
    }
    if (!circumstance) kept += line + "\n";
  }
  return kept;
}

std::string RecordLine(const std::string& path, const std::string& key) {
  for (const std::string& line : Lines(ReadFile(path + ".toml"))) {
    if (line.starts_with(key + " = ")) return line.substr(key.size() + 3);
  }
  return "";
}

class ExperimentTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    Click(Panel().defaultValuesButton);
    Click(Panel().readyButton);
  }

  // Experiment… from the chart window's menu.
  static void OpenFromChartMenu() {
    RightClick(&Chart(), QPoint(100, 100));
    QMenu* menu = OpenMenu();
    ASSERT_EQ(menu, Chart().menu);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(Chart().experimentItem).center());
    ASSERT_TRUE(Window().isVisible());
  }

  static void Set(const char* option, const QString& text) {
    QLineEdit* edit = Window().findChild<QLineEdit*>(QString::fromLatin1(option));
    ASSERT_NE(edit, nullptr) << option;
    edit->setText(text);
  }
  static QString Field(const char* option) {
    return Window().findChild<QLineEdit*>(QString::fromLatin1(option))->text();
  }

  // Output and one job, so that the rows come in task order as with the runner's --jobs 1.
  static void SetOutput(const std::string& path) {
    Window().outputEdit->setText(QString::fromStdString(path));
    Window().jobsBox->setValue(1);
  }

  static void WaitForTheEnd() {
    ASSERT_TRUE(QTest::qWaitFor([] { return !Window().Running(); }, 600000));
  }
  static void RunToTheEnd() {
    Click(Window().runButton);
    WaitForTheEnd();
  }

  // The runner's sweep of the panel's values, with the options and values of `more` in
  // place of the panel's.
  Args PanelSweep(const Args& more) {
    std::optional<RunParameters> p = ReadPanel(Panel(), presenter);
    EXPECT_TRUE(p);
    Args args{"sweep"};
    for (const study::ModelOption& option : study::ModelOptions()) {
      args.insert(args.end(), {option.flag, study::FormatField(option, *p)});
    }
    for (const Institution i : kInstitutions) {
      args.insert(args.end(), {std::string("--") + Info(i).name, std::string(StartsOn(*p, i) ? "on" : "off")});
    }
    for (size_t i = 0; i + 1 < more.size(); i += 2) {
      const auto at = std::find(args.begin(), args.end(), more[i]);
      if (at != args.end()) {
        *(at + 1) = more[i + 1];
      } else {
        args.insert(args.end(), {more[i], more[i + 1]});
      }
    }
    return args;
  }

  // The result at `app` is, byte for byte, the runner's at `cli`, and its record differs
  // only in the command line, host and times.
  static void ExpectSameResult(const std::string& app, const std::string& cli) {
    EXPECT_EQ(ReadFile(app), ReadFile(cli));
    const std::string record = ReadFile(app + ".toml");
    EXPECT_NE(record.find("identity = "), std::string::npos) << record;
    EXPECT_EQ(WithoutCircumstances(record), WithoutCircumstances(ReadFile(cli + ".toml")));
  }
};

TEST_F(ExperimentTest, AnExperimentOfThePanelsValuesWritesWhatTheRunnersSweepWrites) {
  SetRounds(30);
  Panel().segregationBox->setChecked(true);
  const int streamState = ProcessRandomStream().randomState;
  OpenFromChartMenu();

  // The panel's values, one each, in the runner's option boxes.
  EXPECT_EQ(Field("generations"), QStringLiteral("30"));
  EXPECT_EQ(Field("agents"), QStringLiteral("400"));
  EXPECT_EQ(Field("migration"), QStringLiteral("0.2"));
  EXPECT_EQ(Field("segmentation"), QStringLiteral("on"));
  EXPECT_EQ(Field("tax"), QStringLiteral("off"));
  EXPECT_EQ(Field("replicates"), QStringLiteral("10"));
  EXPECT_EQ(Window().rngList->currentText(), QStringLiteral("philox"));
  EXPECT_EQ(Window().jobsBox->value(), study::UsableCores());
  EXPECT_EQ(Window().tasksLabel->text(), QStringLiteral("10 tasks"));

  Set("migration", QStringLiteral("0,0.2"));
  Set("replicates", QStringLiteral("2"));
  EXPECT_EQ(Window().tasksLabel->text(), QStringLiteral("4 tasks"));
  Set("replicates", QStringLiteral("0x2"));
  EXPECT_TRUE(Window().tasksLabel->text().contains(QStringLiteral("--replicates 0x2: must be a whole number")))
      << Window().tasksLabel->text().toStdString();
  Set("replicates", QStringLiteral("2"));
  const std::string out = ScratchPath("panel.csv");
  SetOutput(out);
  RunToTheEnd();
  EXPECT_TRUE(presenter.messages.empty()) << presenter.messages.front().toStdString();
  EXPECT_TRUE(presenter.errors.empty()) << presenter.errors.front().toStdString();
  EXPECT_TRUE(presenter.questions.empty());
  EXPECT_TRUE(Window().statusLabel->text().startsWith(QStringLiteral("Complete: 4 tasks")))
      << Window().statusLabel->text().toStdString();
  EXPECT_EQ(ProcessRandomStream().randomState, streamState) << "the experiment drew from the panel's stream";

  const std::string cli = ScratchPath("panel-cli.csv");
  const CliResult r = RunCli(PanelSweep({"--migration", "0,0.2", "--replicates", "2", "--jobs", "1", "--output", cli}));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ExpectSameResult(out, cli);
  EXPECT_EQ(RecordLine(out, "status"), "\"complete\"");

  // The summary: summarize's table by the setting that varies, and vantorel-plot's picture.
  QTableWidget* table = Window().summaryTable;
  ASSERT_EQ(table->rowCount(), 2);
  EXPECT_EQ(table->horizontalHeaderItem(0)->text(), QStringLiteral("migration"));
  EXPECT_EQ(table->item(1, 0)->text(), QStringLiteral("0.2"));
  EXPECT_EQ(Window().xList->currentText(), QStringLiteral("migration"));
  EXPECT_EQ(Window().statList->currentText(), QStringLiteral("mean_altruist_share"));
  EXPECT_FALSE(Window().pictureLabel->pixmap().isNull()) << Window().pictureLabel->text().toStdString();
  const std::string savedTable = ScratchPath("panel-summary.csv");
  const std::string savedPicture = ScratchPath("panel.png");
  chooser.answers = {QString::fromStdString(savedTable), QString::fromStdString(savedPicture)};
  Click(Window().saveTableButton);
  Click(Window().savePictureButton);
  EXPECT_TRUE(presenter.errors.empty());
  const CliResult summary = RunCli({"summarize", out, "--by", "migration"});
  ASSERT_EQ(summary.exitCode, 0) << summary.err;
  EXPECT_EQ(ReadFile(savedTable), summary.out);
  const std::string plotted = ScratchPath("panel-cli.png");
  const CliResult plot = RunCli(
      {"plot", out, "--stat", "mean_altruist_share", "--param", "migration", "--interval", "ci", "--output", plotted});
  ASSERT_EQ(plot.exitCode, 0) << plot.err;
  EXPECT_EQ(ReadFile(savedPicture), ReadFile(plotted));
  // The picture as a PDF, which the save dialog offers beside PNG and SVG.
  const std::string savedPdf = ScratchPath("panel.pdf");
  chooser.answers = {QString::fromStdString(savedPdf)};
  Click(Window().savePictureButton);
  EXPECT_TRUE(presenter.errors.empty());
  EXPECT_EQ(ReadFile(savedPdf).substr(0, 5), "%PDF-");
}

TEST_F(ExperimentTest, ACancelledExperimentResumesToTheUninterruptedResult) {
  // Tasks long enough that Cancel comes while the second one runs.
  SetRounds(20000);
  OpenFromChartMenu();
  Set("migration", QStringLiteral("0,0.2"));
  Set("replicates", QStringLiteral("2"));
  const std::string out = ScratchPath("cancelled.csv");
  SetOutput(out);
  Click(Window().runButton);
  ASSERT_TRUE(Window().Running());
  ASSERT_TRUE(QTest::qWaitFor([] { return Window().TasksDone() >= 1; }, 600000));
  Click(Window().cancelButton);
  WaitForTheEnd();
  const int64_t done = static_cast<int64_t>(Lines(ReadFile(out)).size()) - 1;
  ASSERT_GE(done, 1);
  ASSERT_LT(done, 4) << "the run was not cancelled in time to test a resume";
  EXPECT_EQ(RecordLine(out, "status"), "\"interrupted with " + std::to_string(done) + " of 4 tasks written\"");
  EXPECT_EQ(RecordLine(out, "tasks_done"), std::to_string(done));
  EXPECT_TRUE(Window().statusLabel->text().startsWith(QStringLiteral("Cancelled: %1 of 4 tasks").arg(done)))
      << Window().statusLabel->text().toStdString();
  EXPECT_EQ(Window().summaryTable->rowCount(), 0) << "an incomplete result is not summed up";
  EXPECT_TRUE(presenter.errors.empty());

  // The same cancelled result, to be continued by the runner.
  const std::string byRunner = ScratchPath("cancelled-runner.csv");
  fs::copy_file(out, byRunner);
  fs::copy_file(out + ".toml", byRunner + ".toml");

  // Run again on the same file: the app offers to resume, and runs only the missing tasks.
  presenter.answers = {QStringLiteral("Resume")};
  RunToTheEnd();
  ASSERT_EQ(presenter.questions.size(), 1u);
  EXPECT_TRUE(presenter.questions[0].contains(QStringLiteral("holds %1 of 4 tasks of this experiment").arg(done)))
      << presenter.questions[0].toStdString();
  EXPECT_TRUE(presenter.messages.empty());
  EXPECT_EQ(Window().summaryTable->rowCount(), 2);

  const std::string whole = ScratchPath("uninterrupted.csv");
  const CliResult r =
      RunCli(PanelSweep({"--migration", "0,0.2", "--replicates", "2", "--jobs", "1", "--output", whole}));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ExpectSameResult(out, whole);
  const CliResult resumed =
      RunCli({"sweep", "--config", byRunner + ".toml", "--output", byRunner, "--resume", "--jobs", "1"});
  ASSERT_EQ(resumed.exitCode, 0) << resumed.err;
  ExpectSameResult(byRunner, whole);
}

TEST_F(ExperimentTest, ClosingTheWindowCancelsARunAndRecordsIt) {
  SetRounds(20000);
  OpenFromChartMenu();
  Set("replicates", QStringLiteral("2"));
  const std::string out = ScratchPath("closed.csv");
  SetOutput(out);
  Click(Window().runButton);
  ASSERT_TRUE(Window().Running());
  Window().close();
  EXPECT_FALSE(Window().Running());
  EXPECT_TRUE(RecordLine(out, "status").starts_with("\"interrupted with ")) << RecordLine(out, "status");
  EXPECT_NE(RecordLine(out, "ended"), "");
}

TEST_F(ExperimentTest, AnExistingResultIsContinuedOrReplacedOnlyWhenTheUserSaysSo) {
  SetRounds(10);
  OpenFromChartMenu();
  Set("replicates", QStringLiteral("2"));
  const std::string out = ScratchPath("existing.csv");
  SetOutput(out);
  std::ofstream(out) << "somebody's notes\n";

  // A file that is not this experiment's result: Replace or Cancel; closing the box cancels.
  struct Case {
    std::vector<QString> answers;
    bool replaced;
  };
  for (const Case& c :
       {Case{{QStringLiteral("Cancel")}, false}, Case{{}, false}, Case{{QStringLiteral("Replace")}, true}}) {
    presenter.questions.clear();
    presenter.answers.assign(c.answers.begin(), c.answers.end());
    RunToTheEnd();
    ASSERT_EQ(presenter.questions.size(), 1u);
    EXPECT_TRUE(presenter.questions[0].contains(QStringLiteral("is not a result of this experiment")))
        << presenter.questions[0].toStdString();
    EXPECT_EQ(ReadFile(out) == "somebody's notes\n", !c.replaced);
    EXPECT_EQ(fs::exists(out + ".toml"), c.replaced);
  }
  EXPECT_EQ(Lines(ReadFile(out)).size(), 3u);
  EXPECT_EQ(RecordLine(out, "status"), "\"complete\"");

  // The same experiment again: Resume, Replace or Cancel.
  const std::string started = RecordLine(out, "started");
  presenter.questions.clear();
  presenter.answers = {QStringLiteral("Cancel")};
  RunToTheEnd();
  ASSERT_EQ(presenter.questions.size(), 1u);
  EXPECT_TRUE(presenter.questions[0].contains(QStringLiteral("holds 2 of 2 tasks of this experiment (complete)")))
      << presenter.questions[0].toStdString();
  EXPECT_EQ(RecordLine(out, "started"), started) << "a cancelled question writes nothing";

  // Another experiment on the same file is not offered a resume.
  Set("replicates", QStringLiteral("3"));
  presenter.questions.clear();
  presenter.answers = {QStringLiteral("Cancel")};
  RunToTheEnd();
  ASSERT_EQ(presenter.questions.size(), 1u);
  EXPECT_TRUE(presenter.questions[0].contains(QStringLiteral("is not a result of this experiment")));
  EXPECT_EQ(Lines(ReadFile(out)).size(), 3u);
  EXPECT_TRUE(presenter.messages.empty());
}

TEST_F(ExperimentTest, AnExperimentFileRunsAsTheRunnerRunsIt) {
  OpenFromChartMenu();
  const std::string file = ScratchPath("experiment.toml");
  std::ofstream(file) << "command = \"sweep\"\nagents = 100\ngroups = 5\ngenerations = 40\n"
                         "migration = [0.1, 0.3]\ntax = [\"off\", \"on\"]\nswitch = \"20:seg=on\"\n"
                         "replicates = 2\nseed = 7\nrng = \"minstd\"\nburn-in = 10\n";
  chooser.answers = {QString::fromStdString(file)};
  Click(Window().openFileButton);
  ASSERT_TRUE(presenter.messages.empty()) << presenter.messages.front().toStdString();
  EXPECT_EQ(Field("migration"), QStringLiteral("0.1,0.3"));
  EXPECT_EQ(Field("tax"), QStringLiteral("off,on"));
  EXPECT_EQ(Field("seed"), QStringLiteral("7"));
  EXPECT_EQ(Field("burn-in"), QStringLiteral("10"));
  EXPECT_EQ(Window().rngList->currentText(), QStringLiteral("minstd"));
  EXPECT_TRUE(Window().fileOnlyLabel->text().contains(QStringLiteral("--switch 20:seg=on")));
  EXPECT_EQ(Window().tasksLabel->text(), QStringLiteral("8 tasks"));

  const std::string out = ScratchPath("from-file.csv");
  SetOutput(out);
  RunToTheEnd();
  EXPECT_TRUE(presenter.messages.empty());
  const std::string cli = ScratchPath("from-file-cli.csv");
  const CliResult r = RunCli({"sweep", "--config", file, "--jobs", "1", "--output", cli});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ExpectSameResult(out, cli);
  // Grouped by both settings that vary; the picture draws tax as its lines.
  EXPECT_EQ(Window().summaryTable->rowCount(), 4);
  EXPECT_EQ(Window().summaryTable->horizontalHeaderItem(1)->text(), QStringLiteral("tax"));
  EXPECT_EQ(Window().xList->count(), 1);
  EXPECT_FALSE(Window().pictureLabel->pixmap().isNull()) << Window().pictureLabel->text().toStdString();

  // A file the runner would refuse is refused, and the experiment stays as it was.
  const std::string bad = ScratchPath("bad.toml");
  std::ofstream(bad) << "replicates = 0\n";
  chooser.answers = {QString::fromStdString(bad)};
  Click(Window().openFileButton);
  ASSERT_EQ(presenter.messages.size(), 1u);
  EXPECT_TRUE(presenter.messages[0].contains(QStringLiteral("--replicates 0: must be a whole number")))
      << presenter.messages[0].toStdString();
  EXPECT_EQ(Field("migration"), QStringLiteral("0.1,0.3"));
}

TEST_F(ExperimentTest, CtrlShiftEOpensTheWindowAndFromPanelTakesThePanelsValuesAgain) {
  SetRounds(50);
  Panel().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Panel()));
  QTest::keyClick(&Panel(), Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_TRUE(Window().isVisible());
  EXPECT_EQ(Field("generations"), QStringLiteral("50"));
  Set("generations", QStringLiteral("10,20"));
  Panel().taxBox->setChecked(true);
  SetRounds(70);
  Click(Window().fromPanelButton);
  EXPECT_EQ(Field("generations"), QStringLiteral("70"));
  EXPECT_EQ(Field("tax"), QStringLiteral("on"));
  EXPECT_TRUE(Window().sourceLabel->text().contains(QStringLiteral("the panel's values")));

  // From the chart window too; the experiment is kept while the window is closed.
  Window().close();
  SetRounds(90);
  Chart().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Chart()));
  QTest::keyClick(&Chart(), Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_TRUE(Window().isVisible());
  EXPECT_EQ(Field("generations"), QStringLiteral("70"));
}

}  // namespace
}  // namespace vantorel::ui::testing

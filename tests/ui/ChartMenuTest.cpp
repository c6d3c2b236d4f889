// The chart window's context menu: Save Image… writes what the window shows, Export Data…
// the series of the current or last run, and a save that fails says why and leaves the
// folder as it was.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>

#include "BuildInfo.h"
#include "ChartWindow.h"
#include "ControlPanel.h"
#include "PanelFixture.h"
#include "ProcessStream.h"
#include "RunControl.h"
#include "RunLoop.h"
#include "TrajectoryCsv.h"

namespace vantorel::ui::testing {
namespace {

// These tests drive the panel and chart windows through real clicks and menu picks, then compare
// what reaches the disk, the file chooser and the message presenter with an expectation built
// separately. The expected CSV comes from a second simulation, started from a copy of the random
// stream taken before the click and recorded by a host without windows. That copy must be taken
// before the run, since running advances the shared stream. The failing saves reuse the same
// fixture with one parameter set per menu item and kind of failure, and compare the folder before
// and after.
QByteArray Contents(const QString& path) {
  QFile file(path);
  // A file that cannot be opened gives an empty array, just like an empty file, so a missing
  // export shows up as a failed comparison with the expected text.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The assertions return from this helper only: a failure is recorded, but the calling test carries
// on.
void Write(const QString& path, const QByteArray& contents) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(file.write(contents), contents.size());
}

// Every write into a file past its first `bytes` bytes fails, as on a full disk, while
// the object lives; it holds for root as well.
class FileSizeLimit {
 public:
  // The limit belongs to the whole process, so an object should live no longer than the save under
  // test. The signal is ignored before the limit drops, so no write can meet the low limit while
  // the signal still has its old handling.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previousHandler_ = signal(SIGXFSZ, SIG_IGN);  // the write fails instead of ending the process
    // Starting from the saved values keeps the hard limit as it is. Only the soft limit is
    // lowered, which an unprivileged process may raise again, so the destructor can restore it.
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    // Undone in the reverse order of the constructor: the limit goes back up before the signal
    // regains its old handling.
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, previousHandler_);
  }
  // A copy would restore the old limit when it is destroyed, while the original still counts on
  // the low one.
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  sighandler_t previousHandler_;
};

// A front end with no windows that writes the population rows of a run as numbered `run`.
class SeriesHost final : public RunHost {
 public:
  explicit SeriesHost(int32_t run) : run_(run) {}
  // The same switches are returned for each generation. They have to agree with the unticked boxes
  // of the panel runs that this host's rows are compared with.
  Switches CurrentSwitches(int32_t) override { return {}; }
  void GenerationDone(const World& world, int32_t generation) override {
    AppendPopulationRow(rows, run_, generation, MeasurePopulation(world));
  }
  // Turns are numbered from 0, and the callback sees the number before it is raised. The tests
  // rely on turn 3 coming after the rows of generations 0 to 2 and before that of generation 3. A
  // run started inside the callback has its own host, so it leaves this count alone.
  void HandlePendingEvents() override {
    if (beforeTurn) beforeTurn(turn_);
    ++turn_;
  }
  std::string rows;
  std::function<void(int32_t turn)> beforeTurn;

 private:
  int32_t run_;
  int32_t turn_ = 0;
};

RunParameters Defaults(int32_t rounds) {
  RunParameters p;  // the panel's Default Values, both boxes unticked
  p.generations = rounds;
  return p;
}

// The panel is set to its default values so that its runs can be reproduced with Defaults(). Each
// test gets a new fixture object and with it an empty folder of its own, which is deleted with the
// object.
class ChartMenuTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    ASSERT_TRUE(folder_.isValid());
    Click(Panel().defaultValuesButton);
    Click(Panel().readyButton);
  }
  QString Path(const QString& name) const { return folder_.filePath(name); }
  // Hidden entries are listed too, so a leftover temporary file whose name begins with a dot is
  // noticed. Sorting by name makes two listings comparable.
  QStringList Entries() const {
    return QDir(folder_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
  }

 private:
  QTemporaryDir folder_;
};

TEST_F(ChartMenuTest, ARightClickOnTheChartOpensItsMenuAndOneOnThePanelOpensNone) {
  SetRounds(3);
  Click(Panel().runButton);
  RightClick(&Panel(), QPoint(600, 190));
  EXPECT_EQ(OpenMenu(), nullptr);

  RightClick(&Chart(), QPoint(100, 100));
  QMenu* menu = OpenMenu();
  // The checks that stop the test come first: the pointer is used and the actions are indexed up
  // to 5 below.
  ASSERT_EQ(menu, Chart().menu);
  ASSERT_EQ(menu->actions().size(), 6);
  EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Save Image…"));
  EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("Export Data…"));
  EXPECT_EQ(menu->actions()[2], Chart().groupsItem);
  EXPECT_EQ(menu->actions()[2]->text(), QStringLiteral("Groups…"));
  EXPECT_EQ(menu->actions()[3], Chart().experimentItem);
  EXPECT_EQ(menu->actions()[3]->text(), QStringLiteral("Experiment…"));
  EXPECT_TRUE(menu->actions()[4]->isSeparator());
  EXPECT_EQ(menu->actions()[5], Chart().aboutItem);
  EXPECT_EQ(menu->actions()[5]->text(), QStringLiteral("About Vantorel…"));
  EXPECT_TRUE(Chart().exportDataItem->isEnabled());
  menu->close();
}

TEST_F(ChartMenuTest, AboutShowsTheVersionLineOfTheBuildBeforeAndDuringARun) {
  const QString line = QString::fromStdString(study::VersionLine());
  ASSERT_TRUE(line.startsWith(QStringLiteral("vantorel "))) << line.toStdString();
  PickFromChartMenu(Chart().aboutItem, QString());
  // During a run, at the turn after generation 2; the run goes on.
  chart.afterGeneration = [this](int drawn) {
    // The test is for equality, so the pick happens once although the callback runs after each
    // generation.
    if (drawn == 3) {
      const auto pick = [this] { PickFromChartMenu(Chart().aboutItem, QString()); };
      // Queued, so the menu is opened when the run next handles events and not from inside the
      // drawing callback.
      QMetaObject::invokeMethod(&Chart(), pick, Qt::QueuedConnection);
    }
  };
  SetRounds(6);
  Click(Panel().runButton);
  EXPECT_EQ(chart.generations.size(), 6u);
  // One line comes from the pick before the run and one from the pick during it.
  EXPECT_EQ(presenter.messages, (std::vector<QString>{line, line}));
  EXPECT_TRUE(presenter.errors.empty());
  EXPECT_TRUE(chooser.offered.empty()) << "no file is asked for";
}

TEST_F(ChartMenuTest, SaveImageWritesWhatTheWindowShows) {
  Panel().segregationBox->setChecked(true);
  Panel().taxBox->setChecked(true);
  SetRounds(300);
  Click(Panel().runButton);
  // Made smaller, the window shows part of its picture, which keeps its size.
  Chart().resize(400, 150);
  // The expected pixels are read from the chart's own picture, which is larger than the window
  // after the resize. Only its top left 400 × 150 pixels should reach the file.
  const QImage& backing = Chart().ChartCanvas().Image();
  ASSERT_TRUE(backing.width() >= 782 && backing.height() >= 211);

  PickFromChartMenu(Chart().saveImageItem, Path("chart.png"));
  EXPECT_TRUE(presenter.errors.empty());
  EXPECT_EQ(chooser.offered, std::vector<QString>{QStringLiteral("vantorel-chart.png")});
  QImage saved;
  ASSERT_TRUE(saved.load(Path("chart.png"), "PNG"));
  ASSERT_EQ(saved.size(), QSize(400, 150));
  // In this format each pixel is opaque, so its value can be compared directly with an opaque
  // pixel of the backing picture or with qRgb's white.
  saved = saved.convertToFormat(QImage::Format_RGB32);
  // What was drawn, and the window's white where nothing was.
  int drawn = 0;
  for (int y = 0; y < saved.height(); ++y) {
    for (int x = 0; x < saved.width(); ++x) {
      const QRgb pixel = backing.pixel(x, y);
      drawn += qAlpha(pixel) != 0;
      // Only fully opaque pixels are expected in their own colour; at any other alpha the file
      // must hold white.
      const QRgb expected = qAlpha(pixel) == 255 ? pixel : qRgb(255, 255, 255);
      ASSERT_EQ(saved.pixel(x, y), expected) << x << ", " << y;
    }
  }
  // Without this, a picture in which nothing was drawn would pass the loop as plain white.
  EXPECT_GT(drawn, 0);
  // Images of different formats never compare equal, so the grab is converted as the saved picture
  // was.
  EXPECT_EQ(saved, Chart().grab().toImage().convertToFormat(QImage::Format_RGB32));
}

TEST_F(ChartMenuTest, ExportDataHoldsTheRunSoFarAndAStoppedRunKeepsWhatItRan) {
  // Read before the click, because the exported rows carry the number of the run about to start.
  const int32_t run = Control().runs.RunsStarted() + 1;
  const RandomStream start = ProcessRandomStream();
  // Export Data at the turn after generation 2, Stop Running at the turn after generation 5.
  chart.afterGeneration = [this](int drawn) {
    if (drawn == 3) {
      const auto pick = [this] { PickFromChartMenu(Chart().exportDataItem, Path("during.csv")); };
      QMetaObject::invokeMethod(&Chart(), pick, Qt::QueuedConnection);
    }
    if (drawn == 6) ClickAtNextTurn(Panel().stopButton);
  };
  // An older, longer file in its place is replaced whole.
  Write(Path("after.csv"), QByteArray(100000, 'x'));
  SetRounds(50);
  Click(Panel().runButton);
  ASSERT_EQ(chart.generations.size(), 6u);
  PickFromChartMenu(Chart().exportDataItem, Path("after.csv"));
  EXPECT_TRUE(presenter.errors.empty());
  EXPECT_TRUE(presenter.messages.empty());
  EXPECT_EQ(chooser.offered.size(), 2u);
  EXPECT_EQ(chooser.offered.back(), QStringLiteral("vantorel-run.csv"));

  RandomStream rng = start;
  SeriesHost reference(run);
  std::string during;
  // At turn 3 the rows hold generations 0 to 2, the state in which the first export was picked.
  reference.beforeTurn = [&](int32_t turn) {
    if (turn == 3) during = reference.rows;
  };
  // Six rounds stand for the 50-round run stopped after generation 5: the rows of generations 0 to
  // 5 must not depend on how many rounds were planned.
  vantorel::RunSimulation(Defaults(6), rng, reference);
  EXPECT_EQ(Contents(Path("during.csv")).toStdString(), kPopulationHeader + during);
  EXPECT_EQ(Contents(Path("after.csv")).toStdString(), kPopulationHeader + reference.rows);
}

TEST_F(ChartMenuTest, AfterARunInsideAnotherTheOuterRunIsExported) {
  // Stop Running and Run Simulation at the same turn start a second run inside the first
  // (see RunSteeringTest); the first goes on once the second returns, and ends last.
  const int32_t outer = Control().runs.RunsStarted() + 1;
  const RandomStream start = ProcessRandomStream();
  chart.afterGeneration = [](int drawn) {
    if (drawn == 3) {
      ClickAtNextTurn(Panel().stopButton);
      ClickAtNextTurn(Panel().runButton);
    }
  };
  SetRounds(6);
  Click(Panel().runButton);
  // Both runs complete their six generations; the outer one is not cut short at the third.
  ASSERT_EQ(chart.generations.size(), 12u);
  EXPECT_EQ(Control().runs.RunsStarted(), outer + 1);
  PickFromChartMenu(Chart().exportDataItem, Path("run.csv"));

  RandomStream rng = start;
  SeriesHost reference(outer);
  // The stream is captured by reference because both runs draw from the same one. The inner run
  // has to move it on at turn 3, or generations 3 to 5 of the outer run would start from the wrong
  // state.
  reference.beforeTurn = [&rng](int32_t turn) {
    if (turn == 3) {
      // The inner rows are thrown away, so its run number does not matter.
      SeriesHost inner(0);
      vantorel::RunSimulation(Defaults(6), rng, inner);
    }
  };
  vantorel::RunSimulation(Defaults(6), rng, reference);
  EXPECT_EQ(Contents(Path("run.csv")).toStdString(), kPopulationHeader + reference.rows);
}

TEST_F(ChartMenuTest, CancellingTheDialogWritesNothingAndSaysNothing) {
  SetRounds(3);
  Click(Panel().runButton);
  // The empty path stands for a cancelled dialog.
  for (QAction* item : {Chart().saveImageItem, Chart().exportDataItem}) PickFromChartMenu(item, QString());
  EXPECT_EQ(chooser.offered.size(), 2u);
  EXPECT_TRUE(Entries().isEmpty());
  EXPECT_TRUE(presenter.errors.empty());
  EXPECT_TRUE(presenter.messages.empty());
}

// ---------------------------------------------------------------------------------------
// Saves that fail.

enum class Item { SaveImage, ExportData };
// The order matters: Name() uses the value as an index into its table of names, so a new kind
// needs an entry at the same position.
enum class Failure { MissingFolder, FileInThePath, WriteFails };

struct FailureCase {
  Item item;
  Failure failure;
  std::string Name() const {
    static const char* const failures[] = {"MissingFolder", "FileInThePath", "WriteFails"};
    return std::string(item == Item::SaveImage ? "SaveImage" : "ExportData") + "_" +
           failures[static_cast<int>(failure)];
  }
};
// GoogleTest finds this overload by the argument's type and prints the name instead of the
// object's bytes.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.Name(); }

class FailedSaveTest : public ChartMenuTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailedSaveTest, ShowsTheErrorAndLeavesTheFolderAsItWas) {
  const FailureCase& c = GetParam();
  SetRounds(20);
  Click(Panel().runButton);
  QAction* item = c.item == Item::SaveImage ? Chart().saveImageItem : Chart().exportDataItem;
  const QByteArray before = "the previous file, which must survive\n";
  QString path;
  switch (c.failure) {
    case Failure::MissingFolder:
      path = Path("missing/out");
      break;
    case Failure::FileInThePath:
      // A plain file stands where the path needs a folder, so nothing can be created below it.
      Write(Path("plain"), before);
      path = Path("plain/out");
      break;
    case Failure::WriteFails:
      Write(Path("out"), before);
      path = Path("out");
      break;
  }
  // Taken after the case has put its own file in place and before the save, so any difference
  // later is due to the save.
  const QStringList entries = Entries();
  {
    // 16 bytes: less than the PNG's first chunks and the CSV's header.
    std::optional<FileSizeLimit> limit;
    // Built in place, since the class cannot be copied. The enclosing block lifts the limit before
    // the checks below, whose own output would otherwise be limited as well.
    if (c.failure == Failure::WriteFails) limit.emplace(16);
    PickFromChartMenu(item, path);
  }
  ASSERT_EQ(presenter.errors.size(), 1u);
  EXPECT_TRUE(presenter.errors[0].contains(QDir::toNativeSeparators(path))) << presenter.errors[0].toStdString();
  EXPECT_TRUE(presenter.messages.empty());
  EXPECT_EQ(Entries(), entries) << "no new file, no temporary file left";
  // With the missing folder the list is empty and this loop checks nothing; the comparison of
  // entries covers that case.
  for (const QString& name : entries) EXPECT_EQ(Contents(Path(name)), before) << name.toStdString();
}

INSTANTIATE_TEST_SUITE_P(ChartMenu, FailedSaveTest,
                         ::testing::Values(FailureCase{Item::SaveImage, Failure::MissingFolder},
                                           FailureCase{Item::SaveImage, Failure::FileInThePath},
                                           FailureCase{Item::SaveImage, Failure::WriteFails},
                                           FailureCase{Item::ExportData, Failure::MissingFolder},
                                           FailureCase{Item::ExportData, Failure::FileInThePath},
                                           FailureCase{Item::ExportData, Failure::WriteFails}),
                         [](const auto& info) { return info.param.Name(); });

}  // namespace
}  // namespace vantorel::ui::testing

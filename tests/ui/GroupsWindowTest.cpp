// The Groups window as a user meets it: opened from the panel or with Ctrl+G, it shows a
// row per group of the run in progress or of the last run, coloured as the runner's group
// heat maps colour the runner's per-group rows of the same run; pointing at or clicking a
// row shows its numbers; its menu saves the rows as a picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <string>
#include <string_view>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "Application.h"
#include "ChartWindow.h"
#include "ControlPanel.h"
#include "GroupsWindow.h"
#include "HeatColours.h"
#include "PanelFixture.h"
#include "ProcessStream.h"
#include "RunControl.h"
#include "RunLoop.h"
#include "TrajectoryCsv.h"

namespace vantorel::ui::testing {
namespace {

GroupsWindow& Groups() { return App().Groups(); }

// One group after one generation, read back from the runner's per-group rows.
struct GroupRow {
  int32_t size = 0;
  int32_t altruists = 0;
  PerInstitution<double> levels{};
};

// A front end with no windows that keeps the runner's per-group rows of every generation,
// with fixed institutions and an optional stop before a given turn.
class PerGroupHost final : public RunHost {
 public:
  explicit PerGroupHost(Switches switches) : switches_(switches) {}
  Switches CurrentSwitches(int32_t) override { return switches_; }
  bool StopRequested() override { return turn_ == stopBeforeTurn; }
  void HandlePendingEvents() override { ++turn_; }
  void GenerationDone(const World& world, int32_t generation) override {
    std::string csv;
    AppendPerGroupRows(csv, 1, generation, world);
    // The fields by their columns' places in the per-group rows.
    const auto field = [](const QStringList& f, std::string_view name) {
      const auto columns = PerGroupColumns();
      const auto at = std::find_if(columns.begin(), columns.end(), [&](const auto* c) { return c->info.name == name; });
      return f[static_cast<int>(at - columns.begin())];
    };
    for (const QString& line : QString::fromStdString(csv).split('\n', Qt::SkipEmptyParts)) {
      const QStringList f = line.split(',');
      GroupRow row{field(f, "size").toInt(), field(f, "altruists").toInt(), {}};
      for (std::size_t i = 0; i < kInstitutionCount; ++i)
        row.levels[i] = field(f, kInstitutionInfo[i].levelName).toDouble();
      rows[generation].push_back(row);
    }
  }
  std::map<int32_t, std::vector<GroupRow>> rows;  // by generation, then group
  int32_t stopBeforeTurn = -1;

 private:
  Switches switches_;
  int32_t turn_ = 0;
};

RunParameters Defaults(int32_t rounds) {
  RunParameters p;  // the panel's Default Values
  p.generations = rounds;
  return p;
}

// The heat maps' colour of a row's altruist share.
QRgb ExpectedColour(const GroupRow& row) {
  const Rgb c = row.size > 0 ? HeatColourAt(static_cast<double>(row.altruists) / row.size) : kNoValueColour;
  return qRgb(c.red, c.green, c.blue);
}

// The middle of a cell of the strip, whose `columns` columns lie against its right edge.
QPoint CellCentre(int32_t column, int32_t columns, int32_t group) {
  const int x = GroupsWindow::kStripLeft + GroupsWindow::kStripWidth - columns + column;
  return QPoint(x, GroupsWindow::RowsTop() + group * Groups().RowHeight() + Groups().RowHeight() / 2);
}

QString StatusText() { return Groups().statusLine->text(); }

class GroupsWindowTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    ASSERT_TRUE(folder_.isValid());
    Click(Panel().defaultValuesButton);
    Click(Panel().readyButton);
    start_ = ProcessRandomStream();
    firstRun_ = Control().runs.RunsStarted() + 1;
  }
  // Runs the panel's defaults for `rounds` generations with the given boxes ticked, and
  // the same run headless for its per-group rows.
  PerGroupHost Run(int32_t rounds, Switches ticked) {
    for (const Institution i : kInstitutions) Panel().InstitutionBoxes()[Index(i)]->setChecked(ticked[i]);
    SetRounds(rounds);
    Click(Panel().runButton);
    PerGroupHost reference(ticked);
    RandomStream rng = start_;
    vantorel::RunSimulation(Defaults(rounds), rng, reference);
    EXPECT_EQ(rng.randomState, ProcessRandomStream().randomState);
    return reference;
  }
  // The right click on the Groups window and a click on `item` of its menu.
  void PickFromGroupsMenu(QAction* item, const QString& path) {
    chooser.answers.push_back(path);
    RightClick(&Groups(), QPoint(100, 60));
    QMenu* menu = OpenMenu();
    ASSERT_EQ(menu, Groups().menu);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    EXPECT_EQ(OpenMenu(), nullptr) << "the menu closes";
  }
  QString Path(const QString& name) const { return folder_.filePath(name); }
  int32_t FirstRun() const { return firstRun_; }

 private:
  QTemporaryDir folder_;
  RandomStream start_;
  int32_t firstRun_ = 0;
};

TEST_F(GroupsWindowTest, AfterARunEveryGroupIsARowColouredAsTheRunnersHeatMapColoursItsRows) {
  // 60 generations: columns at generations 0, 25, 50 and the last, 59.
  const PerGroupHost reference = Run(60, {true, true});
  Click(Panel().groupsButton);
  ASSERT_TRUE(Groups().isVisible());
  const GroupHistory& shown = Groups().Shown();
  ASSERT_EQ(shown.Run(), FirstRun());
  ASSERT_EQ(shown.Groups(), 20);
  const std::vector<int32_t> generations{0, 25, 50, 59};
  ASSERT_EQ(shown.Columns(), 4);

  const QImage picture = Groups().grab().toImage();
  for (int32_t c = 0; c < 4; ++c) {
    EXPECT_EQ(shown.Generation(c), generations[c]);
    const std::vector<GroupRow>& rows = reference.rows.at(generations[c]);
    ASSERT_EQ(rows.size(), 20u);
    for (int32_t g = 0; g < 20; ++g) {
      EXPECT_EQ(picture.pixel(CellCentre(c, 4, g)), ExpectedColour(rows[g]))
          << "generation " << generations[c] << ", group " << g;
    }
  }
  // Left of the oldest column the strip is still empty.
  EXPECT_EQ(picture.pixel(CellCentre(-1, 4, 0)), qRgb(255, 255, 255));
  // Groups() draws the same picture it saves.
  EXPECT_EQ(Groups().Picture(),
            picture.copy(0, 0, picture.width(), Groups().Picture().height()).convertToFormat(QImage::Format_RGB32));
}

TEST_F(GroupsWindowTest, PointingAtARowShowsItsNumbersAndAClickKeepsThem) {
  const PerGroupHost reference = Run(60, {false, true});  // tax only
  Click(Panel().groupsButton);
  const auto expected = [&](int32_t group, int32_t generation) {
    const GroupRow& r = reference.rows.at(generation)[static_cast<std::size_t>(group)];
    return QStringLiteral("Group %1, generation %2 of run %3: size %4, %5 altruists (share %6); Tax rate %7")
        .arg(group)
        .arg(generation)
        .arg(FirstRun())
        .arg(r.size)
        .arg(r.altruists)
        .arg(QString::number(static_cast<double>(r.altruists) / r.size, 'f', 3))
        .arg(QString::number(r.levels[Index(Institution::Tax)], 'f', 2));
  };
  // Over a row's label: the newest column; over a cell of the strip: that column.
  QTest::mouseMove(Groups().windowHandle(), QPoint(GroupsWindow::kMargin + 4, CellCentre(0, 4, 7).y()));
  EXPECT_EQ(StatusText(), expected(7, 59));
  QTest::mouseMove(Groups().windowHandle(), CellCentre(1, 4, 3));
  EXPECT_EQ(StatusText(), expected(3, 25));
  EXPECT_FALSE(StatusText().contains(QStringLiteral("Segmentation"))) << "segmentation was off";

  QTest::mouseClick(&Groups(), Qt::LeftButton, {}, CellCentre(3, 4, 12));
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(&Groups(), &leave);
  EXPECT_EQ(StatusText(), expected(12, 59)) << "the clicked group stays";
  // The clicked row's label is highlighted; the others are not.
  const QImage picture = Groups().grab().toImage();
  const QPoint label12(GroupsWindow::kMargin + 2, CellCentre(0, 4, 12).y());
  const QPoint label11(GroupsWindow::kMargin + 2, CellCentre(0, 4, 11).y());
  EXPECT_EQ(picture.pixelColor(label12), Groups().palette().color(QPalette::Highlight));
  EXPECT_NE(picture.pixelColor(label11), Groups().palette().color(QPalette::Highlight));
}

struct OpenCase {
  const char* name;
  void (*open)();
};
void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }

class OpenGroupsTest : public GroupsWindowTest, public ::testing::WithParamInterface<OpenCase> {};

void CtrlGIn(QWidget* window) {
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  QTest::keyClick(window, Qt::Key_G, Qt::ControlModifier);
}

TEST_P(OpenGroupsTest, ShowsTheWindowWhetherARunIsGoingOnOrNot) {
  EXPECT_EQ(Panel().groupsButton->text(), QStringLiteral("Groups…"));
  ASSERT_FALSE(Groups().isVisible());
  GetParam().open();
  EXPECT_TRUE(Groups().isVisible());
  EXPECT_EQ(Groups().windowTitle(), QStringLiteral("Groups"));
  EXPECT_EQ(Groups().Shown().Columns(), 0) << "no run yet";
  Groups().close();

  // During a run, at the turn after generation 29: the window shows the run so far.
  int32_t columnsSeen = -1;
  chart.afterGeneration = [&](int drawn) {
    if (drawn == 30) QMetaObject::invokeMethod(&Groups(), GetParam().open, Qt::QueuedConnection);
    if (drawn == 31) columnsSeen = Groups().isVisible() ? Groups().Shown().Columns() : -1;
  };
  SetRounds(40);
  Click(Panel().runButton);
  EXPECT_EQ(columnsSeen, 2) << "generations 0 and 25";
  EXPECT_EQ(Groups().Shown().Columns(), 3) << "and the last, 39";
}

INSTANTIATE_TEST_SUITE_P(Groups, OpenGroupsTest,
                         ::testing::Values(OpenCase{"GroupsButton",
                                                    [] { QTest::mouseClick(Panel().groupsButton, Qt::LeftButton); }},
                                           OpenCase{"CtrlGOnThePanel", [] { CtrlGIn(&Panel()); }},
                                           OpenCase{"CtrlGOnTheChart", [] { CtrlGIn(&Chart()); }},
                                           OpenCase{"ChartMenu", [] { Chart().groupsItem->trigger(); }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GroupsWindowTest, AStoppedRunEndsWithTheGenerationItStoppedAtAndTheNextRunStartsAfresh) {
  chart.afterGeneration = [](int drawn) {
    if (drawn == 33) ClickAtNextTurn(Panel().stopButton);  // generations 0 to 32 run
  };
  SetRounds(100);
  Click(Panel().runButton);
  chart.afterGeneration = nullptr;
  const GroupHistory& stopped = Groups().Shown();
  ASSERT_EQ(stopped.Columns(), 3);
  EXPECT_EQ(stopped.Generation(2), 32);
  EXPECT_EQ(stopped.Run(), FirstRun());

  SetRounds(10);
  Click(Panel().runButton);
  const GroupHistory& next = Groups().Shown();
  EXPECT_EQ(next.Run(), FirstRun() + 1);
  ASSERT_EQ(next.Columns(), 2);
  EXPECT_EQ(next.Generation(0), 0);
  EXPECT_EQ(next.Generation(1), 9);
}

TEST_F(GroupsWindowTest, ARunInsideAnotherIsShownWhileItRunsAndTheOuterRunAfterwards) {
  // Stop Running and Run Simulation at the same turn start a second run inside the first
  // (see RunSteeringTest), which goes on once the second returns.
  int32_t shownDuringInner = 0;
  chart.afterGeneration = [&](int drawn) {
    if (drawn == 3) {
      ClickAtNextTurn(Panel().stopButton);
      ClickAtNextTurn(Panel().runButton);
    }
    if (drawn == 5) shownDuringInner = Groups().Shown().Run();
  };
  SetRounds(6);
  Click(Panel().runButton);
  EXPECT_EQ(shownDuringInner, FirstRun() + 1);
  const GroupHistory& shown = Groups().Shown();
  EXPECT_EQ(shown.Run(), FirstRun()) << "the outer run ended last";
  ASSERT_EQ(shown.Columns(), 2);
  EXPECT_EQ(shown.Generation(0), 0);
  EXPECT_EQ(shown.Generation(1), 5);
}

TEST_F(GroupsWindowTest, ALongRunKeepsItsNewestColumnsAndScrollsTheOlderOnesOut) {
  // 401 columns are taken (generations 0, 25, ..., 10000); the oldest goes.
  const PerGroupHost reference = Run(10001, {false, false});
  Click(Panel().groupsButton);
  const GroupHistory& shown = Groups().Shown();
  const int32_t columns = GroupHistory::kColumns;
  ASSERT_EQ(shown.Columns(), columns);
  EXPECT_EQ(shown.Generation(0), 25);
  EXPECT_EQ(shown.Generation(columns - 1), 10000);
  const QImage picture = Groups().grab().toImage();
  for (const int32_t c : {0, 1, columns / 2, columns - 1}) {
    const std::vector<GroupRow>& rows = reference.rows.at(shown.Generation(c));
    for (const int32_t g : {0, 19}) {
      EXPECT_EQ(picture.pixel(CellCentre(c, columns, g)), ExpectedColour(rows[g])) << "column " << c << ", group " << g;
    }
  }
}

TEST_F(GroupsWindowTest, SaveImageWritesThePictureAndAFailedSaveSaysWhyAndWritesNothing) {
  Run(30, {true, false});
  Click(Panel().groupsButton);
  PickFromGroupsMenu(Groups().saveImageItem, Path("groups.png"));
  EXPECT_TRUE(presenter.errors.empty());
  EXPECT_EQ(chooser.offered, std::vector<QString>{QStringLiteral("vantorel-groups.png")});
  QImage saved;
  ASSERT_TRUE(saved.load(Path("groups.png"), "PNG"));
  EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), Groups().Picture());

  PickFromGroupsMenu(Groups().saveImageItem, Path("missing/groups.png"));
  ASSERT_EQ(presenter.errors.size(), 1u);
  EXPECT_TRUE(presenter.errors[0].startsWith(QStringLiteral("The groups could not be saved to ")))
      << presenter.errors[0].toStdString();
  EXPECT_EQ(QDir(Path("")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList{QStringLiteral("groups.png")});
}

}  // namespace
}  // namespace vantorel::ui::testing

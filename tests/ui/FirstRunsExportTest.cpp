// Export Data of the first runs after start-up, against the real runner: the app's k-th
// run is the runner's k-th run from stream state 1 with the same values, and its export
// is, byte for byte, what `vantorel-cli run --runs k` writes for that run.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <string>

#include "ChartWindow.h"
#include "CliProcess.h"
#include "ControlPanel.h"
#include "PanelFixture.h"
#include "ProcessStream.h"
#include "RunControl.h"
#include "TrajectoryCsv.h"

namespace vantorel::ui::testing {
namespace {

using vantorel::testing::Fields;
using vantorel::testing::Lines;
using vantorel::testing::RunCli;

std::string Contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

// The runner's population CSV cut down to the rows of one run.
std::string RowsOfRun(const std::string& csv, int run) {
  std::string rows = kPopulationHeader;
  for (const std::string& line : Lines(csv)) {
    if (Fields(line).front() == std::to_string(run)) rows += line + "\n";
  }
  return rows;
}

class FirstRunsExportTest : public PanelTest {};

TEST_F(FirstRunsExportTest, EachRunExportsAsTheRunnerWritesTheSameRun) {
  ASSERT_EQ(ProcessRandomStream().randomState, 1);
  ASSERT_EQ(Control().runs.RunsStarted(), 0);
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  Click(Panel().readyButton);

  // Before the first run there is nothing to export.
  RightClick(&Chart(), QPoint(100, 100));
  QMenu* menu = OpenMenu();
  ASSERT_EQ(menu, Chart().menu);
  EXPECT_FALSE(Chart().exportDataItem->isEnabled());
  EXPECT_TRUE(Chart().saveImageItem->isEnabled());
  menu->close();
  Chart().OnExportDataClicked();
  ASSERT_EQ(presenter.messages.size(), 1u);
  EXPECT_EQ(presenter.messages[0], QStringLiteral("There is no run to export yet."));
  EXPECT_TRUE(chooser.offered.empty()) << "no file is asked for";
  presenter.messages.clear();

  // Two runs with both institutions on, so that all three series move.
  constexpr int kGenerations = 300;
  Panel().segregationBox->setChecked(true);
  Panel().taxBox->setChecked(true);
  const QString first = folder.filePath(QStringLiteral("first.csv"));
  const QString second = folder.filePath(QStringLiteral("second.csv"));
  RunDefaults(kGenerations);
  PickFromChartMenu(Chart().exportDataItem, first);
  Click(Panel().runButton);
  PickFromChartMenu(Chart().exportDataItem, second);
  EXPECT_TRUE(presenter.messages.empty());
  EXPECT_TRUE(presenter.errors.empty());

  const std::vector<std::string> args{
      "run", "--generations", std::to_string(kGenerations), "--segmentation", "on", "--tax", "on"};
  const auto runner = [&args](int runs) {
    std::vector<std::string> withRuns = args;
    withRuns.insert(withRuns.end(), {"--runs", std::to_string(runs)});
    const auto result = RunCli(withRuns);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    return result.out;
  };
  EXPECT_EQ(Contents(first), runner(1));
  const std::string rows = RowsOfRun(runner(2), 2);
  ASSERT_EQ(Lines(rows).size(), kGenerations + 1u);
  EXPECT_EQ(Contents(second), rows);
}

}  // namespace
}  // namespace vantorel::ui::testing

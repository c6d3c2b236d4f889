// The chart window's context menu.
#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>

#include "BuildInfo.h"
#include "ChartExport.h"
#include "ChartWindow.h"
#include "FileChooser.h"
#include "MessagePresenter.h"
#include "RunControl.h"

namespace vantorel::ui {

void ChartWindow::CreateMenu() {
  // The window owns the menu as its parent, and the menu owns the actions it creates, so none of
  // them is deleted by hand.
  menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("ChartMenu"));
  saveImageItem = menu->addAction(QStringLiteral("Save Image…"));
  saveImageItem->setObjectName(QStringLiteral("SaveImageItem"));
  exportDataItem = menu->addAction(QStringLiteral("Export Data…"));
  exportDataItem->setObjectName(QStringLiteral("ExportDataItem"));
  groupsItem = menu->addAction(QStringLiteral("Groups…"));
  groupsItem->setObjectName(QStringLiteral("GroupsItem"));
  experimentItem = menu->addAction(QStringLiteral("Experiment…"));
  experimentItem->setObjectName(QStringLiteral("ExperimentItem"));
  menu->addSeparator();
  aboutItem = menu->addAction(QStringLiteral("About Vantorel…"));
  aboutItem->setObjectName(QStringLiteral("AboutItem"));
  connect(saveImageItem, &QAction::triggered, this, [this] { OnSaveImageClicked(); });
  connect(exportDataItem, &QAction::triggered, this, [this] { OnExportDataClicked(); });
  connect(groupsItem, &QAction::triggered, this, [this] {
    // The callback is tested at the click, not when the menu is built, because it is set after the
    // window's constructor has run. Until then the item does nothing; calling an empty
    // std::function would throw.
    if (openGroups) openGroups();
  });
  connect(experimentItem, &QAction::triggered, this, [this] {
    if (openExperiment) openExperiment();
  });
  connect(aboutItem, &QAction::triggered, this, [this] { OnAboutClicked(); });
}

void ChartWindow::contextMenuEvent(QContextMenuEvent* event) {
  // The item's state is settled only as the menu opens. A run may go on while the menu is up, so
  // the handler checks again for itself.
  exportDataItem->setEnabled(control_.runs.Exportable() != nullptr);
  // popup returns at once, where exec would wait for a choice and hold up a run whose event
  // handling led here.
  menu->popup(event->globalPos());
  event->accept();
}

void ChartWindow::OnSaveImageClicked() {
  const QString path = Chooser().SaveFileName(this, QStringLiteral("Save Image"), QString::fromLatin1(kImageFileName),
                                              QStringLiteral("PNG image (*.png)"), QStringLiteral("png"));
  // An empty path means the chooser was cancelled. The picture is taken only after this, so it
  // shows the chart as it stands once the chooser has closed.
  if (path.isEmpty()) return;
  if (const auto problem = SaveChartImage(Picture(), path)) Presenter().ShowError(*problem);
}

void ChartWindow::OnExportDataClicked() {
  // During a run this is handled between two generations, and the run waits for it.
  const RunSeries* series = control_.runs.Exportable();
  // Two cases leave nothing to write: no run at all, which gives null, and a run whose series was
  // dropped for its length, which still has an entry and so can be named by its number.
  if (series == nullptr) {
    Presenter().ShowMessage(this, QStringLiteral("There is no run to export yet."));
    return;
  }
  if (!series->kept) {
    Presenter().ShowMessage(this, QStringLiteral("Run %1 had too many generations for its series to be kept; "
                                                 "there is nothing to export.")
                                      .arg(series->run));
    return;
  }
  const QString path = Chooser().SaveFileName(this, QStringLiteral("Export Data"), QString::fromLatin1(kDataFileName),
                                              QStringLiteral("CSV file (*.csv)"), QStringLiteral("csv"));
  // The chooser's dialog is modal: no run can start or end while it is open.
  if (path.isEmpty()) return;
  // The path is already known to be good enough to try; only a failure is reported, and a
  // successful save shows nothing.
  if (const auto problem = ExportSeries(*series, path)) Presenter().ShowError(*problem);
}

void ChartWindow::OnAboutClicked() { Presenter().ShowMessage(this, QString::fromStdString(study::VersionLine())); }

}  // namespace vantorel::ui

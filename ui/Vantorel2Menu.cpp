// The chart window's context menu.
#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>

#include "ChartExport.h"
#include "FileChooser.h"
#include "MessagePresenter.h"
#include "RunSeries.h"
#include "Vantorel2.h"

namespace vantorel::ui {

// The window is the menu's parent and the menu owns its two actions, so none of them needs
// deleting by hand. The constructor calls this once, before any context menu event can use the
// pointers.
void TForm2::CreateMenu() {
  ChartMenu = new QMenu(this);
  ChartMenu->setObjectName(QStringLiteral("ChartMenu"));
  SaveImageItem = ChartMenu->addAction(QStringLiteral("Save Image…"));
  SaveImageItem->setObjectName(QStringLiteral("SaveImageItem"));
  ExportDataItem = ChartMenu->addAction(QStringLiteral("Export Data…"));
  ExportDataItem->setObjectName(QStringLiteral("ExportDataItem"));
  connect(SaveImageItem, &QAction::triggered, this, [this] { SaveImageClick(); });
  connect(ExportDataItem, &QAction::triggered, this, [this] { ExportDataClick(); });
}

void TForm2::contextMenuEvent(QContextMenuEvent* event) {
  // Checked at every opening, because a run may have begun since the last one.
  ExportDataItem->setEnabled(ExportableSeries() != nullptr);
  // Unlike exec(), popup() returns at once, which lets a run's loop carry on. It expects screen
  // coordinates, hence globalPos().
  ChartMenu->popup(event->globalPos());
  event->accept();
}

void TForm2::SaveImageClick() {
  const QString path = Chooser().SaveFileName(this, QStringLiteral("Save Image"),
                                              QString::fromLatin1(kImageFileName),
                                              QStringLiteral("PNG image (*.png)"), QStringLiteral("png"));
  // An empty path means the user cancelled.
  if (path.isEmpty()) return;
  // The result tests true only when there is a problem to show; success passes silently.
  if (const auto problem = SaveChartImage(path)) Presenter().ShowError(*problem);
}

void TForm2::ExportDataClick() {
  // During a run this is handled between two generations, and the run waits for it.
  const RunSeries* series = ExportableSeries();
  // The menu item is disabled in this case, but that was decided when the menu opened and does not
  // bind a direct call, so the handler checks for itself before using the pointer.
  if (series == nullptr) {
    Presenter().ShowMessage(this, QStringLiteral("There is no run to export yet."));
    return;
  }
  // A run can exist without its data, so this is tested before asking for a file name the export
  // could not use.
  if (!series->kept) {
    Presenter().ShowMessage(this, QStringLiteral("Run %1 had too many generations for its series to be kept; "
                                                 "there is nothing to export.")
                                      .arg(series->run));
    return;
  }
  const QString path = Chooser().SaveFileName(this, QStringLiteral("Export Data"),
                                              QString::fromLatin1(kDataFileName),
                                              QStringLiteral("CSV file (*.csv)"), QStringLiteral("csv"));
  // The chooser's dialog is modal: no run can start or end while it is open.
  if (path.isEmpty()) return;
  // Uses the pointer fetched before the dialog opened. If the chooser ever let runs start or end
  // meanwhile, the series would have to be fetched again here.
  if (const auto problem = ExportSeries(*series, path)) Presenter().ShowError(*problem);
}

}  // namespace vantorel::ui

#pragma once
// The chart window and the chart's operations: Ready places the window under the panel
// and shows it, and the run loop has every generation drawn on it.
//
// What is drawn goes to an image the size of the window (never smaller than the window
// has been), which the window shows; so the trace survives when the window is covered,
// minimised or hidden. The trace is not rescaled when the window is resized: the new size
// sets the scale of the generations drawn after it.
//
// The three series often share a pixel column and draw over each other, so nearly every
// generation changes some pixel. Repainting the window for each would cost more than the
// generation itself; instead the changed area is gathered and repainted about 60 times a
// second, and once more when the run ends.
//
// A right click on the window opens its context menu: Save Image… and Export Data… (see
// ChartExport.h). The menu is not modal, so a run goes on while it is open.
#include <QElapsedTimer>
#include <QRect>
#include <cstdint>

#include "Canvas.h"
#include "Form.h"
#include "TrajectoryPlot.h"
#include "World.h"

class QAction;
class QMenu;

namespace vantorel::ui {

class TForm2 : public Form {
 public:
  TForm2();

  Canvas& ChartCanvas() { return canvas_; }
  // The last point drawn, which the next generation's segments start from.
  TracePoint& LastPoint() { return last_; }

  // Repaints what was drawn since the last repaint, if the last one is a frame ago.
  void ShowDrawingIfDue();
  // Repaints what was drawn since the last repaint.
  void ShowDrawing();

  // The context menu and its two items, owned by the window.
  QMenu* ChartMenu;
  QAction* SaveImageItem;
  QAction* ExportDataItem;

  // The items' handlers. Each asks the chooser in use for a file and writes it; a failure
  // is shown as an error through the presenter in use, and nothing is written on cancel.
  void SaveImageClick();   // the chart's picture as PNG
  void ExportDataClick();  // the current or last run's series as population CSV

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // Opens the context menu where the window was clicked, Export Data… enabled once there
  // is a run to export.
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void CreateMenu();
  Canvas canvas_;
  TracePoint last_;
  QRect drawnSinceShown_;
  QElapsedTimer sinceShown_;
};

extern TForm2* Form2;

// The chart window's caption, the same before, during and after a run.
inline constexpr const char* kChartCaption =
    "Population Frequency of Altruists (Blue), Average Segmentation Level (Yellow), Average "
    "Tax Rage (Green)";

// Places the chart window right under the panel, as wide and as high as the panel, makes
// it white and shows it in front. Draws and clears nothing.
void PrepareChart();

void SetChartCaption();

// Draws generation `generation` of a run on the chart window, at the window's current size
// and with the institution series whose check boxes are ticked now.
void PlotGeneration(const World& world, int32_t numGroups, int32_t generation, int32_t numAgents);

}  // namespace vantorel::ui

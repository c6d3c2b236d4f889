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
// ChartExport.h), then About Vantorel…, which shows the version line of the build. The
// menu is not modal, so a run goes on while it is open. Experiment… opens the Experiment
// window (see ExperimentWindow.h).
#include <QElapsedTimer>
#include <QImage>
#include <QRect>
#include <cstdint>
#include <functional>

#include "Canvas.h"
#include "Form.h"
#include "GenerationStep.h"
#include "TrajectoryPlot.h"
#include "World.h"

class QAction;
class QMenu;

namespace vantorel::ui {

struct RunControl;

class ChartWindow : public Form {
 public:
  // Export Data offers the series of the runs logged in `control`, which outlives the window.
  explicit ChartWindow(RunControl& control);

  Canvas& ChartCanvas() { return canvas_; }

  // The size Ready gives the window, its own whatever the panel's: the chart's scale
  // (10,000 generations across its width) comes from it.
  static constexpr int kShownWidth = 782;
  static constexpr int kShownHeight = 211;

  // Places the window right under `panel`, at its left edge, at the size above, makes it
  // white and shows it in front. Draws and clears nothing.
  void ShowUnder(const Form& panel);
  // Sets the caption, the same before, during and after a run.
  void ResetCaption();

  // Draws generation `generation` of a run at the window's current size, with the
  // institution series that `shown` switches on.
  void Plot(const World& world, int32_t groupCount, int32_t generation, int32_t agentCount, Switches shown);
  // Repaints what was drawn since the last repaint, if the last one is a frame ago.
  void ShowDrawingIfDue();
  // Repaints what was drawn since the last repaint.
  void ShowDrawing();

  // The picture the window shows: what was drawn, over the window's colour where nothing
  // was, at the window's size.
  QImage Picture() const;

  // The context menu and its items, owned by the window.
  QMenu* menu;
  QAction* saveImageItem;
  QAction* exportDataItem;
  QAction* groupsItem;
  QAction* experimentItem;
  QAction* aboutItem;
  // What Groups… and Experiment… do; set by the application.
  std::function<void()> openGroups;
  std::function<void()> openExperiment;

  // The items' handlers. Each asks the chooser in use for a file and writes it; a failure
  // is shown as an error through the presenter in use, and nothing is written on cancel.
  void OnSaveImageClicked();   // the chart's picture as PNG
  void OnExportDataClicked();  // the current or last run's series as population CSV
  // Shows the version, the commit and the compiler of the build, as vantorel-cli --version.
  void OnAboutClicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // Opens the context menu where the window was clicked, Export Data… enabled once there
  // is a run to export.
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void CreateMenu();
  RunControl& control_;
  Canvas canvas_;
  // The last point drawn, which the next generation's segments start from; kept from one
  // run to the next.
  TracePoint last_;
  QRect drawnSinceShown_;
  QElapsedTimer sinceShown_;
};

// The chart window's caption.
inline constexpr const char* kChartCaption =
    "Population Frequency of Altruists (Blue), Average Segmentation Level (Yellow), Average "
    "Tax Rage (Green)";

}  // namespace vantorel::ui

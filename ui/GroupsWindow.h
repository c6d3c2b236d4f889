#pragma once
// The Groups window: every group of the run in progress, else of the last run, as a row.
// A row shows the group's altruist share over the recent generations as a heat strip (the
// runner's heat-map colours, oldest column at the left, the newest at the right, one
// pixel every 25 generations, so the strip spans the chart's 10,000 generations), then
// its share, its size and the level of each institution that was on at the newest
// column, as a number and a bar in the institution's chart colour.
//
// Pointing at a row shows that group's numbers in the status line, at the strip's column
// under the pointer or else at the newest; a click keeps that group's numbers there (and
// highlights its number) while the pointer is elsewhere. The window follows a run: the
// groups are taken every 25 generations and the window is repainted ten times a second,
// and once more when the run ends.
//
// A right click opens its menu: Save Image… saves the rows and their header as a PNG
// file, as the chart's Save Image… does.
#include <QElapsedTimer>
#include <QImage>
#include <QString>
#include <optional>

#include "Form.h"
#include "GroupHistory.h"

class QAction;
class QLabel;
class QMenu;

namespace vantorel::ui {

class GroupRecording;

class GroupsWindow : public Form {
 public:
  GroupsWindow();

  // Shows the window in front; the first time, beside `panel` where the screen has room.
  void ShowBeside(const Form& panel);

  // The groups shown: those of the run in progress (the innermost, if runs are nested),
  // else those of the run that ended last; no columns before the first run.
  const GroupHistory& Shown() const;

  // The picture of the rows and their header as the window shows them.
  QImage Picture() const;

  // The status line, the context menu and its item, owned by the window.
  QLabel* statusLine;
  QMenu* menu;
  QAction* saveImageItem;
  void OnSaveImageClicked();

  // Layout, in pixels: the rows start at (kMargin, RowsTop()); a row is RowHeight() high.
  static constexpr int kMargin = 8;
  static constexpr int kHeaderHeight = 20;
  static constexpr int kGroupLabelWidth = 40;
  static constexpr int kStripLeft = kMargin + kGroupLabelWidth;
  static constexpr int kStripWidth = GroupHistory::kColumns;
  static constexpr int RowsTop() { return kMargin + kHeaderHeight; }
  int RowHeight() const;
  // The row and the strip's column at a point of the window, if any.
  std::optional<int32_t> GroupAt(QPoint point) const;
  std::optional<int32_t> ColumnAt(QPoint point) const;

  // What the status line says of group `group` at column `column` of the groups shown.
  QString Describe(int32_t group, int32_t column) const;

  // Repaints the rows if the last repaint is kRefreshMilliseconds ago; RefreshNow repaints
  // at once. A repaint lays out a hundred numbers, which costs as much as 40 generations,
  // and numbers that change faster than ten times a second cannot be read anyway.
  static constexpr qint64 kRefreshMilliseconds = 100;
  void RefreshIfDue();
  void RefreshNow();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  friend class GroupRecording;
  void Paint(QPainter& painter) const;
  void FitToGroups(int32_t groups);
  void UpdateStatus();

  GroupRecording* current_ = nullptr;
  GroupHistory lastRun_;
  bool placed_ = false;
  int32_t fittedGroups_ = -1;
  std::optional<int32_t> hoveredGroup_;
  std::optional<int32_t> hoveredColumn_;
  std::optional<int32_t> selectedGroup_;
  QElapsedTimer sinceShown_;
};

// One run's groups for the window, alive for the length of the run: starting it makes
// them the groups the window shows until it ends or a run started inside it takes over;
// ending it keeps them as the last run's.
class GroupRecording {
 public:
  GroupRecording(GroupsWindow& window, int32_t run, int32_t groupCount);
  ~GroupRecording();
  GroupRecording(const GroupRecording&) = delete;
  GroupRecording& operator=(const GroupRecording&) = delete;

  // The run loop's generation just computed: taken every 25 generations.
  void Record(const World& world, int32_t generation, Switches switches) {
    if (GroupHistory::Due(generation)) Take(world, generation, switches);
  }
  // The generation the run ended at, stopped or not; taken unless it was already.
  void Finish(const World& world, int32_t generation, Switches switches);
  const GroupHistory& History() const { return history_; }

 private:
  void Take(const World& world, int32_t generation, Switches switches);
  GroupsWindow& window_;
  GroupHistory history_;
  GroupRecording* enclosing_;
};

}  // namespace vantorel::ui

/*
 * Shows a run's groups as rows of heat strip, numbers and level bars, and follows the run as it
 * goes on. A GroupRecording makes itself the window's current_ and feeds generations into its
 * history; the window reads that through Shown(), or lastRun_ once no recording is alive.
 * RefreshNow refits the window, rewrites the status line and queues a paint, and RefreshIfDue
 * limits how often a run causes that. Paint serves both the screen and the saved picture, while
 * mouse events set the hovered and selected group that the status line describes.
 */
#include "GroupsWindow.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>

#include "ChartExport.h"
#include "FileChooser.h"
#include "HeatColours.h"
#include "MessagePresenter.h"
#include "SeriesColours.h"

namespace vantorel::ui {

namespace {

constexpr int kGap = 8;
constexpr int kShareWidth = 40;
constexpr int kSizeWidth = 36;
constexpr int kLevelWidth = 100;
constexpr int kLevelBarWidth = 50;
constexpr int kStatusHeight = 16;
constexpr int kShareLeft = GroupsWindow::kStripLeft + GroupsWindow::kStripWidth + kGap;
constexpr int kSizeLeft = kShareLeft + kShareWidth;
constexpr int kLevelsLeft = kSizeLeft + kSizeWidth;
// There is room for all institutions, on or off, so the width stays the same whichever are
// switched on.
constexpr int kWindowWidth = kLevelsLeft + static_cast<int>(kInstitutionCount) * kLevelWidth + GroupsWindow::kMargin;
// Rows are this high while the groups fit in this much height, and shrink beyond it.
constexpr int kFullRowHeight = 14;
constexpr int kRowsHeight = 560;

QColor ToQColor(Rgb colour) { return QColor(colour.red, colour.green, colour.blue); }

QString Share(double share) { return QString::number(share, 'f', 3); }
QString Level(double level) { return QString::number(level, 'f', 2); }

// 20 groups give 560 / 20 = 28, cut to 14, and 100 groups give 5. From 187 groups on the minimum
// of 3 applies and the rows together grow past kRowsHeight.
int RowHeightFor(int32_t groups) {
  if (groups <= 0) return kFullRowHeight;
  return std::clamp(kRowsHeight / groups, 3, kFullRowHeight);
}

}  // namespace

GroupsWindow::GroupsWindow() : Form(QStringLiteral("Groups"), 0, 0, kWindowWidth, 200) {
  setObjectName(QStringLiteral("GroupsForm"));
  // Without tracking, move events come only while a button is held, and pointing at a row would
  // show nothing.
  setMouseTracking(true);
  statusLine = new QLabel(this);
  statusLine->setObjectName(QStringLiteral("GroupsStatus"));
  menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("GroupsMenu"));
  saveImageItem = menu->addAction(QStringLiteral("Save Image…"));
  saveImageItem->setObjectName(QStringLiteral("GroupsSaveImageItem"));
  connect(saveImageItem, &QAction::triggered, this, [this] { OnSaveImageClicked(); });
  // fittedGroups_ starts at -1, so 0 counts as a change and the first layout is done. It places
  // statusLine, which must exist by now.
  FitToGroups(0);
  UpdateStatus();
}

// The history named here changes when a recording starts or ends, so the reference is fetched anew
// for each use and not stored.
const GroupHistory& GroupsWindow::Shown() const { return current_ != nullptr ? current_->History() : lastRun_; }

int GroupsWindow::RowHeight() const { return RowHeightFor(Shown().Groups()); }

void GroupsWindow::FitToGroups(int32_t groups) {
  if (groups == fittedGroups_) return;
  fittedGroups_ = groups;
  // Room for the default 20 groups before the first run.
  const int rows = (groups > 0 ? groups : 20) * RowHeightFor(groups > 0 ? groups : 20);
  // With 20 rows of 14 pixels the status line starts at 28 + 280 + 6 = 314, and the window is 314
  // + 16 + 8 = 338 high.
  const int statusTop = RowsTop() + rows + 6;
  statusLine->setGeometry(kMargin, statusTop, kWindowWidth - 2 * kMargin, kStatusHeight);
  setFixedSize(kWindowWidth, statusTop + kStatusHeight + kMargin);
}

void GroupsWindow::ShowBeside(const Form& panel) {
  if (!placed_) {
    // Right of the panel if the screen has room for it there, else as far right as it has.
    int left = panel.frameGeometry().right() + 1;
    if (const QScreen* screen = panel.screen()) {
      const QRect room = screen->availableGeometry();
      // QRect::right() is the last pixel inside, hence the + 1. The outer max wins when the window
      // is wider than the screen's room, keeping its left edge visible.
      left = std::max(room.left(), std::min(left, room.right() + 1 - frameGeometry().width()));
    }
    move(left, panel.Top());
    placed_ = true;
  }
  // RefreshIfDue does nothing while the window is hidden, so the content may be behind the run.
  RefreshNow();
  show();
  raise();
  activateWindow();
}

std::optional<int32_t> GroupsWindow::GroupAt(QPoint point) const {
  const int32_t groups = Shown().Groups();
  // Points above the rows must be refused before the division, which rounds toward zero: 5 pixels
  // above would give -5 / 14 = 0, the first group.
  if (point.y() < RowsTop() || point.x() < kMargin || point.x() >= kWindowWidth - kMargin) return std::nullopt;
  const int32_t group = (point.y() - RowsTop()) / RowHeight();
  if (group >= groups) return std::nullopt;
  return group;
}

std::optional<int32_t> GroupsWindow::ColumnAt(QPoint point) const {
  const int32_t columns = Shown().Columns();
  // The kept columns end at the strip's right edge: with 100 of them column 0 is at x = 48 + 400 -
  // 100 = 348. The height is not looked at, so callers pair this with GroupAt.
  const int32_t column = point.x() - (kStripLeft + kStripWidth - columns);
  if (column < 0 || column >= columns) return std::nullopt;
  return column;
}

QString GroupsWindow::Describe(int32_t group, int32_t column) const {
  const GroupHistory& history = Shown();
  const GroupState& state = history.State(column, group);
  QString text = QStringLiteral("Group %1, generation %2 of run %3: size %4, %5 altruists")
                     .arg(group)
                     .arg(history.Generation(column))
                     .arg(history.Run())
                     .arg(state.size)
                     .arg(state.altruists);
  if (const std::optional<double> share = state.AltruistShare())
    text += QStringLiteral(" (share %1)").arg(Share(*share));
  const Switches on = history.SwitchesAt(column);
  for (const Institution i : kInstitutions) {
    if (!on[i]) continue;
    text += QStringLiteral("; %1 %2").arg(QString::fromLatin1(Info(i).levelTitle), Level(state.levels[Index(i)]));
  }
  return text;
}

// The hovered group goes before the selected one. Both outlast a run, so each is checked against
// the present number of groups, which may be smaller. The case without columns comes first because
// the newest column's index would be -1 there.
void GroupsWindow::UpdateStatus() {
  const GroupHistory& history = Shown();
  const auto describe = [&](int32_t group, std::optional<int32_t> column) {
    return Describe(group, column.value_or(history.Columns() - 1));
  };
  QString text;
  if (history.Columns() == 0) {
    text = QStringLiteral("The groups of a run appear here as it runs.");
  } else if (hoveredGroup_ && *hoveredGroup_ < history.Groups()) {
    text = describe(*hoveredGroup_, hoveredColumn_);
  } else if (selectedGroup_ && *selectedGroup_ < history.Groups()) {
    text = describe(*selectedGroup_, std::nullopt);
  } else {
    text = QStringLiteral("Point at a group for its numbers; click it to keep them here.");
  }
  if (statusLine->text() != text) statusLine->setText(text);
}

void GroupsWindow::RefreshIfDue() {
  if (!isVisible() || (sinceShown_.isValid() && !sinceShown_.hasExpired(kRefreshMilliseconds))) return;
  RefreshNow();
}

void GroupsWindow::RefreshNow() {
  FitToGroups(Shown().Groups());
  // A column under the pointer may have scrolled away or been replaced by a new run.
  if (hoveredColumn_ && *hoveredColumn_ >= Shown().Columns()) hoveredColumn_.reset();
  // This must follow the reset above, as Describe uses the column it is given without checking it.
  UpdateStatus();
  update();
  sinceShown_.start();
}

void GroupsWindow::Paint(QPainter& painter) const {
  const GroupHistory& history = Shown();
  const int rowHeight = RowHeight();
  painter.setFont(font());
  painter.setPen(Qt::black);
  const auto text = [&](int left, int top, int width, int height, Qt::Alignment align, const QString& s) {
    painter.drawText(QRect(left, top, width, height), align | Qt::AlignVCenter, s);
  };
  if (history.Columns() == 0) {
    text(kMargin, kMargin, kWindowWidth - 2 * kMargin, kHeaderHeight, Qt::AlignLeft, QStringLiteral("No run yet."));
    return;
  }
  const int32_t columns = history.Columns();
  const int32_t newest = columns - 1;
  const Switches on = history.SwitchesAt(newest);

  // The header: the columns' titles, the colour scale and the newest generation.
  text(kMargin, kMargin, kGroupLabelWidth - 4, kHeaderHeight, Qt::AlignRight, QStringLiteral("group"));
  text(kStripLeft, kMargin, 70, kHeaderHeight, Qt::AlignLeft, QStringLiteral("altruist share"));
  const QRect key(kStripLeft + 84, kMargin + 6, 64, 8);
  QLinearGradient gradient(key.topLeft(), key.topRight());
  // A gradient blends evenly between its stops, so the scale is sampled at 17 points to follow its
  // colours closely.
  for (int i = 0; i <= 16; ++i) gradient.setColorAt(i / 16.0, ToQColor(HeatColourAt(i / 16.0)));
  painter.fillRect(key, gradient);
  text(key.left() - 10, kMargin, 8, kHeaderHeight, Qt::AlignRight, QStringLiteral("0"));
  text(key.right() + 3, kMargin, 10, kHeaderHeight, Qt::AlignLeft, QStringLiteral("1"));
  text(kStripLeft + 170, kMargin, kStripWidth - 170, kHeaderHeight, Qt::AlignRight,
       QStringLiteral("run %1, generation %2").arg(history.Run()).arg(history.Generation(newest)));
  text(kShareLeft, kMargin, kShareWidth, kHeaderHeight, Qt::AlignRight, QStringLiteral("share"));
  text(kSizeLeft, kMargin, kSizeWidth, kHeaderHeight, Qt::AlignRight, QStringLiteral("size"));
  int levelLeft = kLevelsLeft + kGap;
  for (const Institution i : kInstitutions) {
    // The row loop below skips the same institutions by the same switches, which keeps each title
    // above its bars.
    if (!on[i]) continue;
    text(levelLeft, kMargin, kLevelWidth - kGap, kHeaderHeight, Qt::AlignLeft, QString::fromLatin1(Info(i).levelTitle));
    levelLeft += kLevelWidth;
  }

  // The strip: the kept columns against its right edge, oldest first, each group's pixel
  // stretched to its row. The ring of columns is drawn in at most two pieces.
  const int rowsHeight = history.Groups() * rowHeight;
  const int stripRight = kStripLeft + kStripWidth;
  painter.fillRect(QRect(kStripLeft, RowsTop(), kStripWidth - columns, rowsHeight), Qt::white);
  const int first = history.FirstSlot();
  // With all 400 columns kept and the oldest in slot 150, the first piece is slots 150 to 399, 250
  // wide, and the second is slots 0 to 149. Until the ring wraps, first is 0 and one piece is
  // enough.
  const int firstPiece = std::min(columns, GroupHistory::kColumns - first);
  const int left = stripRight - columns;
  painter.drawImage(QRect(left, RowsTop(), firstPiece, rowsHeight), history.Strip(),
                    QRect(first, 0, firstPiece, history.Groups()));
  if (firstPiece < columns) {
    painter.drawImage(QRect(left + firstPiece, RowsTop(), columns - firstPiece, rowsHeight), history.Strip(),
                      QRect(0, 0, columns - firstPiece, history.Groups()));
  }

  // Each row's label and numbers at the newest column.
  for (int32_t g = 0; g < history.Groups(); ++g) {
    const int top = RowsTop() + g * rowHeight;
    const GroupState& state = history.State(newest, g);
    const bool selected = selectedGroup_ == g;
    if (selected) {
      painter.fillRect(QRect(kMargin, top, kGroupLabelWidth - 2, rowHeight), palette().color(QPalette::Highlight));
      painter.setPen(palette().color(QPalette::HighlightedText));
    }
    text(kMargin, top, kGroupLabelWidth - 4, rowHeight, Qt::AlignRight, QString::number(g));
    painter.setPen(Qt::black);
    const std::optional<double> share = state.AltruistShare();
    text(kShareLeft, top, kShareWidth, rowHeight, Qt::AlignRight, share ? Share(*share) : QStringLiteral("–"));
    text(kSizeLeft, top, kSizeWidth, rowHeight, Qt::AlignRight, QString::number(state.size));
    int levelLeft = kLevelsLeft + kGap;
    for (const Institution i : kInstitutions) {
      if (!on[i]) continue;
      // Only the bar is limited to 0 to 1; the number beside it shows the level as stored. The 0.5
      // below rounds to whole pixels: 0.25 * 50 + 0.5 gives 13.
      const double level = std::clamp(state.levels[Index(i)], 0.0, 1.0);
      const QRect bar(levelLeft, top + 3, kLevelBarWidth, std::max(1, rowHeight - 6));
      painter.fillRect(QRect(bar.left(), bar.top(), static_cast<int>(level * kLevelBarWidth + 0.5), bar.height()),
                       ToQColor(kLevelColours[Index(i)]));
      painter.setPen(QColor(160, 160, 160));
      painter.drawRect(bar.adjusted(0, 0, -1, -1));
      painter.setPen(Qt::black);
      text(bar.right() + 4, top, kLevelWidth - kLevelBarWidth - kGap - 4, rowHeight, Qt::AlignLeft,
           Level(state.levels[Index(i)]));
      levelLeft += kLevelWidth;
    }
  }
}

void GroupsWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  Paint(painter);
}

QImage GroupsWindow::Picture() const {
  // The picture stops just above the status line, leaving it out. An image has no window
  // background of its own, so it is filled with the form's colour first.
  QImage picture(QSize(width(), statusLine->y() - 2), QImage::Format_RGB32);
  picture.fill(Color());
  QPainter painter(&picture);
  Paint(painter);
  painter.end();
  return picture;
}

void GroupsWindow::mouseMoveEvent(QMouseEvent* event) {
  hoveredGroup_ = GroupAt(event->position().toPoint());
  hoveredColumn_ = ColumnAt(event->position().toPoint());
  UpdateStatus();
  Form::mouseMoveEvent(event);
}

void GroupsWindow::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    // A click outside the rows clears the selection. The rows need repainting here, unlike on a
    // move, because the selected group's label is highlighted.
    selectedGroup_ = GroupAt(event->position().toPoint());
    UpdateStatus();
    update();
  }
  Form::mousePressEvent(event);
}

void GroupsWindow::leaveEvent(QEvent* event) {
  hoveredGroup_.reset();
  hoveredColumn_.reset();
  UpdateStatus();
  Form::leaveEvent(event);
}

void GroupsWindow::contextMenuEvent(QContextMenuEvent* event) {
  menu->popup(event->globalPos());
  event->accept();
}

void GroupsWindow::OnSaveImageClicked() {
  const QString path =
      Chooser().SaveFileName(this, QStringLiteral("Save Image"), QString::fromLatin1(kGroupsImageFileName),
                             QStringLiteral("PNG image (*.png)"), QStringLiteral("png"));
  if (path.isEmpty()) return;
  // The picture is drawn once the file name is chosen, so it shows the groups as they are then.
  if (const auto problem = SavePicture(Picture(), QStringLiteral("The groups"), path)) Presenter().ShowError(*problem);
}

// The recording shown so far is remembered before this one replaces it, so nested runs form a
// chain. They must end in the reverse order of their start for the destructor to restore the right
// one.
GroupRecording::GroupRecording(GroupsWindow& window, int32_t run, int32_t groupCount)
    : window_(window), history_(run, groupCount), enclosing_(window.current_) {
  window.current_ = this;
  window.RefreshNow();
}

// Once the history is moved out, current_ must stop pointing here before the refresh reads
// Shown(). When an inner run ends the window returns to the enclosing one, whose own end later
// replaces lastRun_.
GroupRecording::~GroupRecording() {
  window_.lastRun_ = std::move(history_);
  window_.current_ = enclosing_;
  window_.RefreshNow();
}

void GroupRecording::Take(const World& world, int32_t generation, Switches switches) {
  history_.Take(world, generation, switches);
  window_.RefreshIfDue();
}

// A run ending at generation 110 gets an extra column here, while one ending at 100 was already
// taken by Record and Take leaves it alone. The refresh skips the time limit so that the final
// state is shown.
void GroupRecording::Finish(const World& world, int32_t generation, Switches switches) {
  history_.Take(world, generation, switches);
  window_.RefreshNow();
}

}  // namespace vantorel::ui

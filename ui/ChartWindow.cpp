/*
 * Shows a picture that is drawn off screen, keeping drawing apart from repainting. Plot draws on
 * the canvas, which reports each changed area; the areas gather in one rectangle until ShowDrawing
 * asks Qt to repaint it, and paintEvent then copies that part of the canvas to the window.
 */
#include "ChartWindow.h"

#include <QPaintEvent>
#include <QPainter>

namespace vantorel::ui {

ChartWindow::ChartWindow(RunControl& control)
    : Form(QString::fromLatin1(kChartCaption), 228, 149, 696, 480), control_(control), canvas_(size()) {
  setObjectName(QStringLiteral("Form2"));
  // The window paints its whole area itself: its colour, then the picture over it.
  setAutoFillBackground(false);
  // Qt no longer clears the area before paintEvent, which must therefore cover every pixel it is
  // asked for.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // The union is a bounding box: changes in columns 10 to 12 and 40 to 41 of a row give columns 10
  // to 41.
  canvas_.onChanged = [this](const QRect& area) { drawnSinceShown_ |= area; };
  sinceShown_.start();
  CreateMenu();
}

void ChartWindow::ShowDrawingIfDue() {
  constexpr qint64 kFrameMilliseconds = 16;
  // A change made 10 ms after the last repaint stays gathered until a later call, or until
  // ShowDrawing is called directly.
  if (!drawnSinceShown_.isEmpty() && sinceShown_.hasExpired(kFrameMilliseconds)) ShowDrawing();
}

void ChartWindow::ShowDrawing() {
  // update only queues the repaint, which happens when events are next handled.
  if (!drawnSinceShown_.isEmpty()) update(drawnSinceShown_);
  drawnSinceShown_ = QRect();
  sinceShown_.restart();
}

QImage ChartWindow::Picture() const {
  QImage picture(size(), QImage::Format_RGB32);
  picture.fill(Color());
  QPainter painter(&picture);
  painter.drawImage(0, 0, canvas_.Image());
  painter.end();
  return picture;
}

void ChartWindow::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  for (const QRect& area : event->region()) {
    // The colour goes first because undrawn canvas pixels are transparent and would leave old
    // contents showing.
    painter.fillRect(area, Color());
    painter.drawImage(area.topLeft(), canvas_.Image(), area);
  }
}

void ChartWindow::resizeEvent(QResizeEvent* event) {
  canvas_.GrowTo(size());
  Form::resizeEvent(event);
}

void ChartWindow::ResetCaption() { setWindowTitle(QString::fromLatin1(kChartCaption)); }

void ChartWindow::ShowUnder(const Form& panel) {
  ResetCaption();
  move(panel.Left(), panel.Top() + panel.OuterHeight());
  resize(kShownWidth, kShownHeight);
  SetColor(Qt::white);
  show();
  raise();
  activateWindow();
}

void ChartWindow::Plot(const World& world, int32_t groupCount, int32_t generation, int32_t agentCount, Switches shown) {
  // A hidden window may have been resized without being told yet.
  canvas_.GrowTo(size());
  DrawGeneration(canvas_, Width(), Height(), shown, world, groupCount, generation, agentCount, last_);
  ShowDrawingIfDue();
}

}  // namespace vantorel::ui

/*
 * Keeps the chart as an image and copies the changed parts of it to the window. PlotGeneration
 * draws into the canvas, whose change callback widens one pending rectangle; when a repaint is
 * due, that rectangle goes to Qt and is emptied, and paintEvent copies the exposed area. The free
 * functions use Form1 and Form2 directly, so both windows must exist before they are called.
 */
#include "Vantorel2.h"

#include <QPaintEvent>
#include <QPainter>

#include "Vantorel1.h"

namespace vantorel::ui {

TForm2* Form2 = nullptr;

TForm2::TForm2() : Form(QString::fromLatin1(kChartCaption), 228, 149, 696, 480), canvas_(size()) {
  setObjectName(QStringLiteral("Form2"));
  // The window paints its whole area itself: its colour, then the picture over it.
  setAutoFillBackground(false);
  // Qt no longer clears the background first, so paintEvent must cover every exposed pixel.
  setAttribute(Qt::WA_OpaquePaintEvent);
  canvas_.onChanged = [this](const QRect& area) { drawnSinceShown_ |= area; };
  sinceShown_.start();
  CreateMenu();
}

void TForm2::ShowDrawingIfDue() {
  constexpr qint64 kFrameMilliseconds = 16;
  // A change drawn 5 ms after the last repaint stays pending until a call comes after the 16 ms
  // have passed.
  if (!drawnSinceShown_.isEmpty() && sinceShown_.hasExpired(kFrameMilliseconds)) ShowDrawing();
}

void TForm2::ShowDrawing() {
  if (!drawnSinceShown_.isEmpty()) update(drawnSinceShown_);
  // Clearing at once loses nothing, since update() has already handed the area to Qt for a later
  // paint event.
  drawnSinceShown_ = QRect();
  sinceShown_.restart();
}

void TForm2::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  for (const QRect& area : event->region()) {
    painter.fillRect(area, Color());
    // Image and window share coordinates, so the same rectangle serves as source and target,
    // unscaled.
    painter.drawImage(area.topLeft(), canvas_.Image(), area);
  }
}

void TForm2::resizeEvent(QResizeEvent* event) {
  canvas_.GrowTo(size());
  Form::resizeEvent(event);
}

void SetChartCaption() { Form2->setWindowTitle(QString::fromLatin1(kChartCaption)); }

void PrepareChart() {
  SetChartCaption();
  Form2->SetLeft(Form1->Left());
  Form2->SetWidth(Form1->Width());
  Form2->SetTop(Form1->Top() + Form1->OuterHeight());
  Form2->SetHeight(Form1->Height());
  Form2->SetColor(Qt::white);
  Form2->show();
  Form2->raise();
  Form2->activateWindow();
}

void PlotGeneration(const World& world, int32_t numGroups, int32_t generation, int32_t numAgents) {
  // A hidden window may have been resized without being told yet.
  Form2->ChartCanvas().GrowTo(Form2->size());
  DrawGeneration(Form2->ChartCanvas(), Form2->Width(), Form2->Height(), Form1->InstitutionSwitches(),
                 world, numGroups, generation, numAgents, Form2->LastPoint());
  Form2->ShowDrawingIfDue();
}

}  // namespace vantorel::ui

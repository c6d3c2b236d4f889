/*
 * Gives a window its caption, font, place and size. The background colour is held both in color_
 * and in the palette's Window role, which auto-fill paints, so SetColor changes the two together
 * and asks for a repaint.
 */
#include "Form.h"

#include <QPalette>

namespace vantorel::ui {

QFont FormFont() {
  QFont font(QStringLiteral("DejaVu Sans Condensed"));
  font.setPixelSize(10);
  return font;
}

QFont ScaleFont() {
  QFont font(QStringLiteral("DejaVu Sans Condensed"));
  font.setPixelSize(13);
  return font;
}

Form::Form(const QString& caption, int left, int top, int width, int height) {
  setWindowTitle(caption);
  setFont(FormFont());
  setAutoFillBackground(true);
  // The face colour of buttons, as the style paints them.
  SetColor(palette().color(QPalette::Button));
  move(left, top);
  resize(width, height);
}

void Form::SetColor(QColor color) {
  color_ = color;
  QPalette p = palette();
  p.setColor(QPalette::Window, color);
  setPalette(p);
  update();
}

}  // namespace vantorel::ui

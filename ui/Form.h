#pragma once
// What the app's three windows share: their stored position, size, caption, colour and
// font, and the font of the larger panel labels.
//
// Left and Top place the window's outer top left corner on the screen; Width and Height
// are the size of its client area, the part the app lays out and draws on. Keeping the
// stored size for the client area means the panel's controls and the chart's scale get
// all of it whatever frame the window manager adds.
#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

namespace vantorel::ui {

// The font of the windows and of most labels: DejaVu Sans Condensed at 10 pixels keeps
// every caption within the widths the panel gives it.
QFont FormFont();
// The font of the progress scale's labels, two points larger.
QFont ScaleFont();

class Form : public QWidget {
 public:
  Form(const QString& caption, int left, int top, int width, int height);

  int Left() const { return pos().x(); }
  int Top() const { return pos().y(); }
  int Width() const { return width(); }
  int Height() const { return height(); }
  // The height including the window manager's frame, where one is known.
  int OuterHeight() const { return frameGeometry().height(); }

  QColor Color() const { return color_; }
  void SetColor(QColor color);

 private:
  QColor color_;
};

}  // namespace vantorel::ui

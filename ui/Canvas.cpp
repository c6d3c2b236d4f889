#include "Canvas.h"

#include <QPainter>
#include <algorithm>
#include <cstdlib>

namespace vantorel::ui {

// The bounding box of the pixels one operation changed.
class Canvas::Change {
 public:
  void Add(int x, int y) { box_ |= QRect(x, y, 1, 1); }
  void Report(Canvas& canvas) const {
    if (box_.isEmpty()) return;
    canvas.Forget(box_);
    if (canvas.onChanged) canvas.onChanged(box_);
  }

 private:
  QRect box_;
};

Canvas::Canvas(QSize size) : image_(size, QImage::Format_ARGB32_Premultiplied) {
  image_.fill(Qt::transparent);
  bits_ = image_.bits();
  bytesPerLine_ = image_.bytesPerLine();
}

void Canvas::OwnImage() {
  if (image_.isDetached()) return;
  bits_ = image_.bits();  // detaches
  bytesPerLine_ = image_.bytesPerLine();
}

void Canvas::SetPenColor(QColor color) {
  Record(CanvasOp::PenColor(color));
  pen_ = color.rgba() | 0xFF000000u;
}

void Canvas::SetPenWidth(int width) {
  Record(CanvasOp::PenWidth(width));
  penWidth_ = std::max(width, 1);
}

void Canvas::MoveTo(int x, int y) {
  Record(CanvasOp::MoveTo(x, y));
  position_ = QPoint(x, y);
}

void Canvas::PlotPen(int x, int y, Change& change) {
  if (penWidth_ == 1) {
    if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height()) return;
    QRgb& pixel = Line(y)[x];
    if (pixel != pen_) {
      pixel = pen_;
      change.Add(x, y);
    }
    return;
  }
  // A wider pen covers a square centred on the point.
  const int from = -(penWidth_ - 1) / 2;
  Fill(QRect(x + from, y + from, penWidth_, penWidth_), pen_, change);
}

void Canvas::LineTo(int x, int y) {
  Record(CanvasOp::LineTo(x, y));
  OwnImage();
  Change change;
  // Bresenham's walk from the current position, stopping short of the end point.
  int cx = position_.x();
  int cy = position_.y();
  const int dx = std::abs(x - cx);
  const int dy = -std::abs(y - cy);
  const int sx = cx < x ? 1 : -1;
  const int sy = cy < y ? 1 : -1;
  int err = dx + dy;
  while (cx != x || cy != y) {
    PlotPen(cx, cy, change);
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      cx += sx;
    }
    if (e2 <= dx) {
      err += dx;
      cy += sy;
    }
  }
  position_ = QPoint(x, y);
  change.Report(*this);
}

void Canvas::Fill(QRect area, QRgb color, Change& change) {
  area &= image_.rect();
  for (int y = area.top(); y <= area.bottom(); ++y) {
    QRgb* line = Line(y);
    for (int x = area.left(); x <= area.right(); ++x) {
      if (line[x] != color) {
        line[x] = color;
        change.Add(x, y);
      }
    }
  }
}

void Canvas::Forget(const QRect& changed) {
  for (IntactRectangle& r : intact_) {
    if (r.area.intersects(changed)) r.area = QRect();
  }
}

bool Canvas::IsIntact(const QRect& area) const {
  return std::any_of(std::begin(intact_), std::end(intact_), [&](const IntactRectangle& r) {
    return r.area == area && r.pen == pen_ && r.penWidth == penWidth_;
  });
}

void Canvas::Remember(const QRect& area) {
  intact_[nextIntact_] = {area, pen_, penWidth_};
  nextIntact_ = (nextIntact_ + 1) % kRemembered;
}

void Canvas::Rectangle(int x1, int y1, int x2, int y2) {
  Record(CanvasOp::Rectangle(x1, y1, x2, y2));
  const QRect whole =
      QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2) - 1, std::max(y1, y2) - 1));
  if (whole.isEmpty() || IsIntact(whole)) return;
  OwnImage();
  Change change;
  const int t = penWidth_;
  const QRect inside = whole.adjusted(t, t, -t, -t);
  if (inside.isEmpty()) {
    Fill(whole, pen_, change);
  } else {
    Fill(QRect(whole.left(), whole.top(), whole.width(), t), pen_, change);
    Fill(QRect(whole.left(), inside.bottom() + 1, whole.width(), t), pen_, change);
    Fill(QRect(whole.left(), inside.top(), t, inside.height()), pen_, change);
    Fill(QRect(inside.right() + 1, inside.top(), t, inside.height()), pen_, change);
    Fill(inside, kBrush, change);
  }
  change.Report(*this);
  Remember(whole);
}

void Canvas::GrowTo(QSize size) {
  const QSize grown = image_.size().expandedTo(size);
  if (grown == image_.size()) return;
  QImage bigger(grown, QImage::Format_ARGB32_Premultiplied);
  bigger.fill(Qt::transparent);
  QPainter painter(&bigger);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(0, 0, image_);
  painter.end();
  image_ = std::move(bigger);
  bits_ = image_.bits();
  bytesPerLine_ = image_.bytesPerLine();
  for (IntactRectangle& r : intact_) r.area = QRect();
}

}  // namespace vantorel::ui

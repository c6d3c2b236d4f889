#include "Canvas.h"

#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <limits>

namespace vantorel::ui {

// The bounding box of the pixels one operation changed, kept as plain bounds: a fill
// adds thousands of pixels, and a rectangle union per pixel would cost more than the fill.
class Canvas::Change {
 public:
  void Add(int x, int y) { AddRun(y, x, x); }
  // Pixels `first` to `last` of row `y`.
  void AddRun(int y, int first, int last) {
    left_ = std::min(left_, first);
    right_ = std::max(right_, last);
    top_ = std::min(top_, y);
    bottom_ = std::max(bottom_, y);
  }
  void Report(Canvas& canvas) const {
    if (left_ > right_) return;
    const QRect box(QPoint(left_, top_), QPoint(right_, bottom_));
    canvas.Forget(box);
    if (canvas.onChanged) canvas.onChanged(box);
  }

 private:
  int left_ = std::numeric_limits<int>::max();
  int top_ = std::numeric_limits<int>::max();
  int right_ = std::numeric_limits<int>::min();
  int bottom_ = std::numeric_limits<int>::min();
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
    int first = area.right() + 1;
    int last = area.left() - 1;
    for (int x = area.left(); x <= area.right(); ++x) {
      if (line[x] != color) {
        line[x] = color;
        first = std::min(first, x);
        last = x;
      }
    }
    if (first <= last) change.AddRun(y, first, last);
  }
}

void Canvas::Forget(const QRect& changed) {
  // Every pixel changed lies in `changed`, so the columns outside it keep what was drawn.
  for (IntactRectangle& r : intact_) {
    if (r.area.isEmpty() || changed.top() > r.area.bottom() || changed.bottom() < r.area.top()) continue;
    if (changed.left() > r.intactRight || changed.right() < r.intactLeft) continue;
    const int keptLeft = changed.left() - r.intactLeft;     // columns left of the change
    const int keptRight = r.intactRight - changed.right();  // and right of it
    if (keptLeft <= 0 && keptRight <= 0) {
      r.area = QRect();
    } else if (keptLeft >= keptRight) {
      r.intactRight = changed.left() - 1;
    } else {
      r.intactLeft = changed.right() + 1;
    }
  }
}

bool Canvas::IsIntact(const QRect& area) const {
  return std::any_of(std::begin(intact_), std::end(intact_), [&](const IntactRectangle& r) {
    return r.area == area && r.intactLeft == area.left() && r.intactRight == area.right() && r.pen == pen_ &&
           r.penWidth == penWidth_;
  });
}

void Canvas::Remember(const QRect& area) {
  intact_[nextIntact_] = {area, area.left(), area.right(), pen_, penWidth_};
  nextIntact_ = (nextIntact_ + 1) % kRemembered;
}

const Canvas::IntactRectangle* Canvas::IntactUnder(const QRect& area) const {
  const IntactRectangle* under = nullptr;
  int mostShared = 0;
  for (const IntactRectangle& r : intact_) {
    if (r.area.isEmpty() || r.pen != pen_ || r.penWidth != penWidth_) continue;
    if (r.area.top() != area.top() || r.area.bottom() != area.bottom()) continue;
    const int shared = std::min(r.intactRight, area.right()) - std::max(r.intactLeft, area.left()) + 1;
    if (shared > mostShared) {
      under = &r;
      mostShared = shared;
    }
  }
  return under;
}

Canvas::ColumnPaint Canvas::PaintOfColumn(const QRect& area, int x) const {
  if (x < area.left() || x > area.right()) return ColumnPaint::None;
  const QRect inside = area.adjusted(penWidth_, penWidth_, -penWidth_, -penWidth_);
  if (inside.isEmpty() || x < inside.left() || x > inside.right()) return ColumnPaint::Pen;
  return ColumnPaint::PenAndBrush;
}

bool Canvas::PaintAlike(ColumnPaint a, ColumnPaint b) const {
  if (a == b) return true;
  // A white pen paints the ends as white as the brush paints the middle.
  return pen_ == kBrush && a != ColumnPaint::None && b != ColumnPaint::None;
}

void Canvas::Rectangle(int x1, int y1, int x2, int y2) {
  Record(CanvasOp::Rectangle(x1, y1, x2, y2));
  const QRect whole =
      QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2) - 1, std::max(y1, y2) - 1));
  if (whole.isEmpty() || IsIntact(whole)) return;
  OwnImage();
  Change change;
  // The outline in the pen's colour and the inside in the brush's, column by column,
  // visiting only the columns that may need it.
  const int t = penWidth_;
  const QRect inside = whole.adjusted(t, t, -t, -t);
  const bool hollow = !inside.isEmpty();
  const QRect area = whole & image_.rect();
  const IntactRectangle* under = IntactUnder(whole);
  columns_.clear();
  for (int x = area.left(); x <= area.right(); ++x) {
    const bool alreadyPainted = under != nullptr && x >= under->intactLeft && x <= under->intactRight &&
                                PaintAlike(PaintOfColumn(under->area, x), PaintOfColumn(whole, x));
    if (!alreadyPainted) columns_.push_back(x);
  }
  // A column is the pen down to the inside's top, then the brush (or the pen, at an edge)
  // down to the inside's bottom, then the pen.
  const int middleTop = hollow ? std::max(inside.top(), area.top()) : area.bottom() + 1;
  const int middleBottom = hollow ? std::min(inside.bottom(), area.bottom()) : area.bottom();
  const auto paint = [&](int x, int from, int to, QRgb wanted) {
    for (int y = from; y <= to; ++y) {
      QRgb& pixel = Line(y)[x];
      if (pixel != wanted) {
        pixel = wanted;
        change.Add(x, y);
      }
    }
  };
  for (const int x : columns_) {
    const bool edge = !hollow || x < inside.left() || x > inside.right();
    paint(x, area.top(), std::min(middleTop - 1, area.bottom()), pen_);
    paint(x, middleTop, middleBottom, edge ? pen_ : kBrush);
    paint(x, std::max(middleBottom + 1, area.top()), area.bottom(), pen_);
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

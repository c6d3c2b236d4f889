#pragma once
// A small drawing surface with a pen, a current position and a fixed white brush,
// backed by an image so that what was drawn is kept when the window showing it is
// covered and uncovered.
//
// The operations follow the usual raster conventions of a windowing canvas:
// LineTo draws from the current position up to, but not including, its end point and
// then moves there (so a segment of zero length draws nothing); Rectangle covers the
// columns x1 .. x2-1 and the rows y1 .. y2-1, outlined with the pen and filled with the
// brush. Coordinates outside the image are clipped.
#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <functional>
#include <vector>

namespace vantorel::ui {

// One drawing operation, as the canvas was asked to make it.
struct CanvasOp {
  enum class Kind { PenColor, PenWidth, MoveTo, LineTo, Rectangle };
  Kind kind = Kind::MoveTo;
  int x1 = 0;  // PenWidth: the width
  int y1 = 0;
  int x2 = 0;
  int y2 = 0;
  QRgb color = 0;  // PenColor only, as 0xAARRGGBB

  static CanvasOp PenColor(QColor c) { return {Kind::PenColor, 0, 0, 0, 0, c.rgba()}; }
  static CanvasOp PenWidth(int w) { return {Kind::PenWidth, w, 0, 0, 0, 0}; }
  static CanvasOp MoveTo(int x, int y) { return {Kind::MoveTo, x, y, 0, 0, 0}; }
  static CanvasOp LineTo(int x, int y) { return {Kind::LineTo, x, y, 0, 0, 0}; }
  static CanvasOp Rectangle(int x1, int y1, int x2, int y2) { return {Kind::Rectangle, x1, y1, x2, y2, 0}; }
  bool operator==(const CanvasOp&) const = default;
};

class Canvas {
 public:
  // Pixels never drawn are transparent, so the window's own colour shows through them.
  explicit Canvas(QSize size = QSize(0, 0));

  void SetPenColor(QColor color);
  void SetPenWidth(int width);
  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  void Rectangle(int x1, int y1, int x2, int y2);

  // Makes the image at least `size`, keeping everything drawn so far where it is.
  // The image never shrinks, so a window made smaller and then larger again still shows
  // its old picture.
  void GrowTo(QSize size);

  const QImage& Image() const { return image_; }
  QPoint PenPosition() const { return position_; }

  // Told the area whose pixels an operation actually changed; nothing when it changed
  // none, which is the common case for a trace that keeps to its column.
  std::function<void(const QRect&)> onChanged;
  // Told every operation as it is made, whether or not it changes a pixel.
  std::function<void(const CanvasOp&)> onOperation;

 private:
  class Change;
  void Record(const CanvasOp& op) {
    if (onOperation) onOperation(op);
  }
  // Makes the image this canvas's own again if a copy of it was taken, so that drawing
  // never shows through in the copy; then rows can be written without further checks.
  void OwnImage();
  QRgb* Line(int y) { return reinterpret_cast<QRgb*>(bits_ + y * bytesPerLine_); }
  void PlotPen(int x, int y, Change& change);
  void Fill(QRect area, QRgb color, Change& change);

  // Rectangles drawn lately, with the columns of each whose pixels nothing has changed
  // since: drawing one of them again with the same pen while all its columns are intact
  // would change nothing, so it is skipped. The chart redraws its band and bar in the same
  // place for many generations in a row.
  struct IntactRectangle {
    QRect area;  // as drawn; empty once none of its columns is intact
    int intactLeft;
    int intactRight;
    QRgb pen;
    int penWidth;
  };
  void Forget(const QRect& changed);
  bool IsIntact(const QRect& area) const;
  void Remember(const QRect& area);
  // A rectangle drawn with the current pen over the same rows as `area` whose intact
  // columns overlap it, or null. The chart moves its band and bar one column at a time:
  // the intact columns that the old and the new place paint alike are already as wanted.
  const IntactRectangle* IntactUnder(const QRect& area) const;
  // What a rectangle drawn with the current pen width over `area` paints in column `x`.
  enum class ColumnPaint { None, Pen, PenAndBrush };  // nothing; pen only; pen at the ends, brush between
  ColumnPaint PaintOfColumn(const QRect& area, int x) const;
  bool PaintAlike(ColumnPaint a, ColumnPaint b) const;
  std::vector<int> columns_;  // the columns a rectangle visits, kept from one to the next
  static constexpr int kRemembered = 4;
  IntactRectangle intact_[kRemembered] = {};
  int nextIntact_ = 0;

  QImage image_;
  uchar* bits_ = nullptr;
  qsizetype bytesPerLine_ = 0;
  QRgb pen_ = qRgb(0, 0, 0);
  int penWidth_ = 1;
  QPoint position_;
  static constexpr QRgb kBrush = 0xFFFFFFFFu;  // solid white, never changed
};

}  // namespace vantorel::ui

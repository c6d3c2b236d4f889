#pragma once
// One legend for a whole picture, laid out in rows under the panels: as many rows as its
// entries need at the picture's width, so no entry is ever cut. A title, if any, leads
// the first row.
#include <QColor>
#include <QRectF>
#include <QString>
#include <vector>

class QPainter;
class QFont;

namespace vantorel::pictures {

struct LegendEntry {
  QColor colour;
  Qt::PenStyle style = Qt::SolidLine;
  bool band = false;  // a shaded swatch instead of a line
  QString label;
  bool marker = false;  // a dot on the line, as the points are drawn
  // What stands before the label: the line (or band), an open marker alone, or nothing
  // (a note on what the picture leaves out).
  enum class Swatch { Line, OpenMarker, None };
  Swatch swatch = Swatch::Line;
};

class Legend {
 public:
  // `fontPixels`: the text's size; every length scales with it (13 is the screen's size).
  explicit Legend(std::vector<LegendEntry> entries, double fontPixels = 13, QString title = {})
      : entries_(std::move(entries)), fontPixels_(fontPixels), title_(std::move(title)) {}
  // The height it needs at `width` pixels.
  double Height(double width) const;
  void Paint(QPainter& painter, const QRectF& area) const;
  bool empty() const { return entries_.empty(); }

 private:
  QFont Font(bool bold = false) const;
  double Unit() const { return fontPixels_ / 13; }
  // Each item's width: the title's, then the entries'.
  std::vector<double> Widths() const;
  std::vector<LegendEntry> entries_;
  double fontPixels_;
  QString title_;
};

}  // namespace vantorel::pictures

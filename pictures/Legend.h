#pragma once
// One legend for a whole picture, laid out in rows under the panels: as many rows as its
// entries need at the picture's width, so no entry is ever cut.
#include <QColor>
#include <QRectF>
#include <QString>
#include <vector>

class QPainter;
class QFont;

namespace vantorel::cli {

struct LegendEntry {
  QColor colour;
  Qt::PenStyle style = Qt::SolidLine;
  bool band = false;  // a shaded swatch instead of a line
  QString label;
};

class Legend {
 public:
  explicit Legend(std::vector<LegendEntry> entries) : entries_(std::move(entries)) {}
  // The height it needs at `width` pixels.
  double Height(double width) const;
  void Paint(QPainter& painter, const QRectF& area) const;
  bool empty() const { return entries_.empty(); }

 private:
  static QFont Font();
  std::vector<LegendEntry> entries_;
};

}  // namespace vantorel::cli

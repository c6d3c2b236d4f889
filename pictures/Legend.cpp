#include "Legend.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

namespace vantorel::cli {
namespace {

constexpr double kSwatch = 28, kGap = 6, kSpacing = 22, kPadding = 8;

}  // namespace

QFont Legend::Font() {
  QFont font("DejaVu Sans");
  font.setPixelSize(13);
  return font;
}

double Legend::Height(double width) const {
  if (entries_.empty()) return 0;
  const QFontMetricsF metrics(Font());
  double x = kPadding;
  int rows = 1;
  for (const LegendEntry& e : entries_) {
    const double w = kSwatch + kGap + metrics.horizontalAdvance(e.label) + kSpacing;
    if (x + w > width - kPadding && x > kPadding) {
      ++rows;
      x = kPadding;
    }
    x += w;
  }
  return rows * metrics.height() * 1.5 + 2 * kPadding;
}

void Legend::Paint(QPainter& painter, const QRectF& area) const {
  const QFontMetricsF metrics(Font());
  painter.save();
  painter.setFont(Font());
  const double rowHeight = metrics.height() * 1.5;
  double x = area.left() + kPadding;
  double y = area.top() + kPadding;
  for (const LegendEntry& e : entries_) {
    const double w = kSwatch + kGap + metrics.horizontalAdvance(e.label) + kSpacing;
    if (x + w > area.right() - kPadding && x > area.left() + kPadding) {
      x = area.left() + kPadding;
      y += rowHeight;
    }
    const double middle = y + rowHeight / 2;
    if (e.band) {
      QColor fill = e.colour;
      fill.setAlpha(60);
      painter.fillRect(QRectF(x, middle - 6, kSwatch, 12), fill);
    } else {
      painter.setPen(QPen(e.colour, 2.5, e.style));
      painter.drawLine(QPointF(x, middle), QPointF(x + kSwatch, middle));
    }
    painter.setPen(Qt::black);
    painter.drawText(QRectF(x + kSwatch + kGap, y, w, rowHeight), Qt::AlignVCenter | Qt::AlignLeft, e.label);
    x += w;
  }
  painter.restore();
}

}  // namespace vantorel::cli

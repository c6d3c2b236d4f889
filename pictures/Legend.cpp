/*
 * Lays out a legend as rows of swatch and label, and draws it with a QPainter. Widths measures the
 * items in order, Height wraps those widths to find how much room a picture must leave, and Paint
 * wraps them again inside the rectangle it is given. The wrapping rule stands in both Height and
 * Paint and must stay the same in both, and the area's width must be the one Height was asked
 * about, or the rows drawn would not match the room left for them.
 */
#include "Legend.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace vantorel::pictures {
namespace {

constexpr double kSwatch = 28, kGap = 6, kSpacing = 22, kPadding = 8;

// The room before an entry's label, at the screen's size.
double SwatchWidth(const LegendEntry& e) { return e.swatch == LegendEntry::Swatch::None ? 0 : kSwatch + kGap; }

}  // namespace

QFont Legend::Font(bool bold) const {
  QFont font("DejaVu Sans");
  font.setPixelSize(static_cast<int>(std::lround(fontPixels_)));
  font.setBold(bold);
  return font;
}

std::vector<double> Legend::Widths() const {
  const double u = Unit();
  std::vector<double> widths;
  // The title is measured in bold because Paint draws it in bold.
  if (!title_.isEmpty()) widths.push_back(QFontMetricsF(Font(true)).horizontalAdvance(title_) + kSpacing * u);
  const QFontMetricsF metrics(Font());
  for (const LegendEntry& e : entries_) {
    widths.push_back(SwatchWidth(e) * u + metrics.horizontalAdvance(e.label) + kSpacing * u);
  }
  return widths;
}

double Legend::Height(double width) const {
  if (entries_.empty()) return 0;
  const double u = Unit();
  const QFontMetricsF metrics(Font());
  double x = kPadding * u;
  int rows = 1;
  for (const double w : Widths()) {
    // An item moves to a new row only if something already stands on this one, so an item wider
    // than the picture gets a row and no empty row comes before it. At 13 pixels of text and a
    // width of 300, two items of 150 reach 158 and then 308, past 292, and make two rows.
    if (x + w > width - kPadding * u && x > kPadding * u) {
      ++rows;
      x = kPadding * u;
    }
    x += w;
  }
  return rows * metrics.height() * 1.5 + 2 * kPadding * u;
}

void Legend::Paint(QPainter& painter, const QRectF& area) const {
  const double u = Unit();
  const QFontMetricsF metrics(Font());
  painter.save();
  const double rowHeight = metrics.height() * 1.5;
  double x = area.left() + kPadding * u;
  double y = area.top() + kPadding * u;
  const std::vector<double> widths = Widths();
  size_t item = 0;
  const auto place = [&](double w) {
    if (x + w > area.right() - kPadding * u && x > area.left() + kPadding * u) {
      x = area.left() + kPadding * u;
      y += rowHeight;
    }
  };
  if (!title_.isEmpty()) {
    // Widths puts the title first only when there is one, so `item` must advance here for the
    // entries to find their own widths.
    const double w = widths[item++];
    place(w);
    painter.setFont(Font(true));
    painter.setPen(Qt::black);
    painter.drawText(QRectF(x, y, w, rowHeight), Qt::AlignVCenter | Qt::AlignLeft, title_);
    x += w;
  }
  painter.setFont(Font());
  for (const LegendEntry& e : entries_) {
    const double w = widths[item++];
    place(w);
    const double middle = y + rowHeight / 2;
    if (e.swatch == LegendEntry::Swatch::OpenMarker) {
      painter.setPen(QPen(e.colour, 1.6 * u));
      // The white fill hides whatever lies under the ring, so the marker reads as open.
      painter.setBrush(Qt::white);
      painter.drawEllipse(QPointF(x + kSwatch * u / 2, middle), 3.5 * u, 3.5 * u);
      painter.setBrush(Qt::NoBrush);
    } else if (e.swatch == LegendEntry::Swatch::Line && e.band) {
      QColor fill = e.colour;
      fill.setAlpha(60);
      painter.fillRect(QRectF(x, middle - 6 * u, kSwatch * u, 12 * u), fill);
    } else if (e.swatch == LegendEntry::Swatch::Line) {
      painter.setPen(QPen(e.colour, 2.5 * u, e.style));
      painter.drawLine(QPointF(x, middle), QPointF(x + kSwatch * u, middle));
      if (e.marker) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(e.colour);
        painter.drawEllipse(QPointF(x + kSwatch * u / 2, middle), 3.5 * u, 3.5 * u);
        painter.setBrush(Qt::NoBrush);
      }
    }
    painter.setPen(Qt::black);
    // The rectangle starts after the swatch yet is a whole item wide, which leaves the label more
    // room than it was measured to need.
    painter.drawText(QRectF(x + SwatchWidth(e) * u, y, w, rowHeight), Qt::AlignVCenter | Qt::AlignLeft, e.label);
    x += w;
  }
  painter.restore();
}

}  // namespace vantorel::pictures

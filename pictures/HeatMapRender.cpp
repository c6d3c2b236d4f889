/*
 * Paints one heat map panel per GroupGrid and, to their right, a single colour bar. PaintHeatMaps
 * settles the range of values once for the whole picture, so a colour means the same in each
 * panel, then lays out the panels and passes that range to PaintPanel and PaintColourBar. Lengths
 * are multiplied by the unit u of the picture's size, so margins, text and pens grow together.
 */
#include "HeatMapRender.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "ColumnKinds.h"
#include "HeatColours.h"
#include "PanelGrid.h"
#include "ValueAxis.h"

namespace vantorel::pictures {
namespace {

constexpr double kBarArea = 120;  // the colour bar and its labels, right of the panels
// Margins between a panel's edge and its plot, before scaling by u. PaintColourBar uses kTop and
// kBottom too, which puts the foot of the bar level with the foot of a plot in a panel of the same
// top and height.
constexpr double kLeft = 62, kBottom = 44, kTop = 26, kRight = 12;

// The heat maps' scale (HeatColours.h), shared with the app's Groups window.
QColor ColourAt(double t) {
  const Rgb c = HeatColourAt(t);
  return QColor(c.red, c.green, c.blue);
}

QString Number(double v) { return QString::number(v, 'g', 6); }

QString Capitalized(const std::string& text) {
  QString s = QString::fromStdString(text);
  if (!s.isEmpty()) s[0] = s[0].toUpper();
  return s;
}

QFont LabelFont(double u, bool bold = false) {
  QFont font("DejaVu Sans");
  // Qt wants a pixel size above 0, and rounding could give 0 for a tiny unit. A unit of 1.25 gives
  // 15 pixels.
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(12 * u))));
  font.setBold(bold);
  return font;
}

// Draws the cells as an image of one pixel per slice and group, stretched over the plot, then the
// axes around it. The grid needs at least one slice and one group, which ReadGroupGrids ensures by
// refusing a run without groups; high must be above low.
void PaintPanel(QPainter& painter, const GroupGrid& grid, const QRectF& area, double low, double high,
                const GroupColumn& column, double u) {
  const QRectF plot(area.left() + kLeft * u, area.top() + kTop * u, area.width() - (kLeft + kRight) * u,
                    area.height() - (kTop + kBottom) * u);
  const size_t slices = grid.Slices(), groups = grid.Groups();
  QImage cells(static_cast<int>(slices), static_cast<int>(groups), QImage::Format_RGB32);
  for (size_t s = 0; s < slices; ++s) {
    for (size_t g = 0; g < groups; ++g) {
      const std::optional<double> v = grid.Cell(s, g);
      // Group 0 at the bottom; cells without a value (an empty group) in light grey.
      cells.setPixelColor(static_cast<int>(s), static_cast<int>(groups - 1 - g),
                          v ? ColourAt((*v - low) / (high - low))
                            : QColor(kNoValueColour.red, kNoValueColour.green, kNoValueColour.blue));
    }
  }
  painter.save();
  // Smoothing would blend neighbouring cells into colours that stand for no value in the grid.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.drawImage(plot, cells);
  painter.setFont(LabelFont(u));
  painter.setPen(QPen(Qt::black, u));
  painter.drawRect(plot);
  painter.drawText(QRectF(area.left(), area.top(), area.width(), kTop * u), Qt::AlignCenter,
                   QString("Run %1: %2 of each group").arg(grid.run()).arg(QString::fromStdString(column.title)));
  // Generations along the bottom: the cells span the origin to origin + slices × width.
  const double origin = static_cast<double>(grid.origin());
  // Measured in generations, not slices: an origin of 500 with 40 slices of width 2 ends the axis
  // at 580.
  const double span = static_cast<double>(slices) * static_cast<double>(grid.sliceWidth());
  const double step = NiceStep(span, 6);
  // Starts at the first multiple of the step not below the origin, so an origin of 130 with a step
  // of 50 has its first tick at 150. The small allowance keeps a last tick that rounding pushed
  // just past the end.
  for (double g = std::ceil(origin / step) * step; g <= origin + span + 1e-9; g += step) {
    const double x = plot.left() + plot.width() * (g - origin) / span;
    painter.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + 4 * u));
    painter.drawText(QRectF(x - 40 * u, plot.bottom() + 4 * u, 80 * u, 16 * u), Qt::AlignHCenter | Qt::AlignTop,
                     Number(g));
  }
  painter.drawText(QRectF(plot.left(), plot.bottom() + 22 * u, plot.width(), 18 * u), Qt::AlignCenter, "Generation");
  // Groups up the side, a label at the middle of a group's row.
  const double rowHeight = plot.height() / static_cast<double>(groups);
  // Groups are whole numbers, so a step below 1 would put labels between them.
  const double groupStep = std::max(1.0, NiceStep(static_cast<double>(groups), 5));
  for (double g = 0; g < static_cast<double>(groups); g += groupStep) {
    const double y = plot.bottom() - rowHeight * (g + 0.5);
    painter.drawText(QRectF(plot.left() - 34 * u, y - 8 * u, 30 * u, 16 * u), Qt::AlignRight | Qt::AlignVCenter,
                     Number(g));
  }
  painter.save();
  // The origin moves to the middle of the plot's side before the turn, so the text rectangle is
  // centred on 0 and its width runs along the plot's height.
  painter.translate(area.left() + 12 * u, plot.center().y());
  painter.rotate(-90);
  painter.drawText(QRectF(-plot.height() / 2, -8 * u, plot.height(), 16 * u), Qt::AlignCenter, "Group");
  painter.restore();
  painter.restore();
}

void PaintColourBar(QPainter& painter, const QRectF& area, double low, double high, const GroupColumn& column,
                    double u) {
  // The extra 20 units at the top leave room for the bar's title, which may wrap.
  const QRectF bar(area.left() + 16 * u, area.top() + (kTop + 20) * u, 22 * u,
                   area.height() - (kTop + kBottom + 20) * u);
  // Runs from bottom to top, so the low end of the range lies at the foot, as the tick positions
  // below assume. Qt blends between the 17 stops, which follow the scale closely without a stop
  // for each pixel.
  QLinearGradient gradient(bar.bottomLeft(), bar.topLeft());
  for (int i = 0; i <= 16; ++i) gradient.setColorAt(i / 16.0, ColourAt(i / 16.0));
  painter.save();
  painter.fillRect(bar, gradient);
  painter.setPen(QPen(Qt::black, u));
  painter.drawRect(bar);
  painter.setFont(LabelFont(u));
  const double step = NiceStep(high - low, 5);
  for (double v = std::ceil(low / step) * step; v <= high + step * 1e-9; v += step) {
    const double y = bar.bottom() - bar.height() * (v - low) / (high - low);
    painter.drawLine(QPointF(bar.right(), y), QPointF(bar.right() + 4 * u, y));
    // Repeated adding can miss zero by a rounding error, for instance on a scale from -1 to 1, and
    // would print a tiny number in place of 0.
    painter.drawText(QRectF(bar.right() + 6 * u, y - 8 * u, area.right() - bar.right() - 6 * u, 16 * u),
                     Qt::AlignLeft | Qt::AlignVCenter, Number(std::fabs(v) < step * 1e-9 ? 0 : v));
  }
  painter.drawText(QRectF(area.left(), area.top() + (kTop - 6) * u, area.width(), 22 * u),
                   Qt::AlignCenter | Qt::TextWordWrap, Capitalized(column.barTitle));
  painter.restore();
}

}  // namespace

// PaintHeatMaps lays out its panels in this same width, so a caller that needs the width
// beforehand gets the one used for painting.
double HeatMapPanelWidth(PictureSize size) { return size.width - kBarArea * size.Unit(); }

std::optional<std::string> ParseColourRange(const std::string& text, ColourRange& range) {
  // Reset first, so an empty text means the column's default range and nothing is left from an
  // earlier call.
  range = ColourRange();
  if (text.empty()) return std::nullopt;
  if (text == "auto") {
    range.automatic = true;
    return std::nullopt;
  }
  const size_t colon = text.find(':');
  double low = 0, high = 0;
  if (colon == std::string::npos || !tables::ParseNumber(text.substr(0, colon), low) ||
      !tables::ParseNumber(text.substr(colon + 1), high)) {
    return "--range " + text + ": must be auto or LOW:HIGH, e.g. 0:0.3";
  }
  // Equal ends are refused because the colours divide by high - low. Written as a negation, the
  // test also refuses a NaN.
  if (!(high > low)) return "--range " + text + ": HIGH must be greater than LOW";
  range.low = low;
  range.high = high;
  return std::nullopt;
}

std::optional<std::string> PaintHeatMaps(QPainter& painter, const std::vector<GroupGrid>& grids,
                                         const GroupColumn& column, PictureSize size, const ColourRange& range,
                                         const std::string& title) {
  const double u = size.Unit();
  // A fixed basis spans its ends (0 to 1, -1 to 1); any other the values shown.
  double low = column.basis == AxisBasis::Signed ? -1 : 0, high = 1;
  // A given range wins over the data's range, and that over the fixed ends. Only low is tested, so
  // whoever fills a ColourRange must set low and high together, as ParseColourRange does.
  if (range.low) {
    low = *range.low;
    high = *range.high;
  } else if (column.basis == AxisBasis::Data || range.automatic) {
    // Starts inside out, so the first cell sets both ends. The range spans the cells' means, which
    // can be narrower than the values in the file.
    low = INFINITY;
    high = -INFINITY;
    for (const GroupGrid& grid : grids) {
      for (size_t s = 0; s < grid.Slices(); ++s) {
        for (size_t g = 0; g < grid.Groups(); ++g) {
          if (const auto v = grid.Cell(s, g)) {
            low = std::min(low, *v);
            high = std::max(high, *v);
          }
        }
      }
    }
    // When all cells are equal the range would be 0 wide and the scaling would divide by zero.
    // Cells of 0.4 get the range 0.4 to 1.4 and take its lowest colour.
    if (!(high > low)) high = low + 1;
  }
  QFont titleFont = LabelFont(u * 1.25, true);
  const double top = title.empty() ? 0 : QFontMetricsF(titleFont).height() * 1.6;
  const QRectF area(0, top, HeatMapPanelWidth(size), size.height - top);
  const QSizeF least = LeastPanel(u, size.onPaper);
  // The layout is settled before the first stroke, title included, so that a refusal leaves the
  // painter untouched.
  const auto panels = grids.size() <= kMostPanels ? PanelGrid(area, grids.size(), false, least) : std::nullopt;
  if (!panels) {
    return PanelProblem(grids.size(), area.width(), area.height(), "pick runs with --runs (e.g. --runs 1-4)", least);
  }
  if (!title.empty()) {
    painter.save();
    painter.setFont(titleFont);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(0, 0, size.width, top), Qt::AlignCenter, QString::fromStdString(title));
    painter.restore();
  }
  for (size_t i = 0; i < grids.size(); ++i) PaintPanel(painter, grids[i], (*panels)[i], low, high, column, u);
  // The bar takes the first panel's height, not that of the whole area, so it lines up with the
  // top row when panels stand in several rows. This needs at least one panel.
  PaintColourBar(painter, QRectF(area.right(), top, kBarArea * u, (*panels)[0].height()), low, high, column, u);
  return std::nullopt;
}

}  // namespace vantorel::pictures

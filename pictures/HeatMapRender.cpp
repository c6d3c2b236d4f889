#include "HeatMapRender.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "HeatColours.h"
#include "PanelGrid.h"

namespace vantorel::cli {
namespace {

constexpr double kBarArea = 120;  // the colour bar and its labels, right of the panels
constexpr double kLeft = 62, kBottom = 44, kTop = 26, kRight = 12;

// The heat maps' scale (HeatColours.h), shared with the app's Groups window.
QColor ColourAt(double t) {
  const Rgb c = HeatColourAt(t);
  return QColor(c.red, c.green, c.blue);
}

// Round steps (1, 2 or 5 times a power of ten) giving about `count` ticks over `range`.
double NiceStep(double range, int count) {
  const double raw = range / count;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0, 10.0}) {
    if (m * power >= raw) return m * power;
  }
  return 10 * power;
}

QString Number(double v) { return QString::number(v, 'g', 6); }

QFont LabelFont() {
  QFont font("DejaVu Sans");
  font.setPixelSize(12);
  return font;
}

void PaintPanel(QPainter& painter, const GroupGrid& grid, const QRectF& area, double low, double high,
                const GroupColumn& column) {
  const QRectF plot(area.left() + kLeft, area.top() + kTop, area.width() - kLeft - kRight,
                    area.height() - kTop - kBottom);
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
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.drawImage(plot, cells);
  painter.setFont(LabelFont());
  painter.setPen(Qt::black);
  painter.drawRect(plot);
  painter.drawText(QRectF(area.left(), area.top(), area.width(), kTop), Qt::AlignCenter,
                   QString("run %1: %2 of each group").arg(grid.run()).arg(QString::fromStdString(column.title)));
  // Generations along the bottom: the cells span generations 0 to slices × width.
  const double span = static_cast<double>(slices) * static_cast<double>(grid.sliceWidth());
  const double step = NiceStep(span, 6);
  for (double g = 0; g <= span + 1e-9; g += step) {
    const double x = plot.left() + plot.width() * g / span;
    painter.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + 4));
    painter.drawText(QRectF(x - 40, plot.bottom() + 4, 80, 16), Qt::AlignHCenter | Qt::AlignTop, Number(g));
  }
  painter.drawText(QRectF(plot.left(), plot.bottom() + 22, plot.width(), 18), Qt::AlignCenter, "generation");
  // Groups up the side, a label at the middle of a group's row.
  const double rowHeight = plot.height() / static_cast<double>(groups);
  const double groupStep = std::max(1.0, NiceStep(static_cast<double>(groups), 5));
  for (double g = 0; g < static_cast<double>(groups); g += groupStep) {
    const double y = plot.bottom() - rowHeight * (g + 0.5);
    painter.drawText(QRectF(plot.left() - 34, y - 8, 30, 16), Qt::AlignRight | Qt::AlignVCenter, Number(g));
  }
  painter.save();
  painter.translate(area.left() + 12, plot.center().y());
  painter.rotate(-90);
  painter.drawText(QRectF(-plot.height() / 2, -8, plot.height(), 16), Qt::AlignCenter, "group");
  painter.restore();
  painter.restore();
}

void PaintColourBar(QPainter& painter, const QRectF& area, double low, double high, const GroupColumn& column) {
  const QRectF bar(area.left() + 16, area.top() + kTop + 20, 22, area.height() - kTop - kBottom - 20);
  QLinearGradient gradient(bar.bottomLeft(), bar.topLeft());
  for (int i = 0; i <= 16; ++i) gradient.setColorAt(i / 16.0, ColourAt(i / 16.0));
  painter.save();
  painter.fillRect(bar, gradient);
  painter.setPen(Qt::black);
  painter.drawRect(bar);
  painter.setFont(LabelFont());
  const double step = NiceStep(high - low, 5);
  for (double v = std::ceil(low / step) * step; v <= high + step * 1e-9; v += step) {
    const double y = bar.bottom() - bar.height() * (v - low) / (high - low);
    painter.drawLine(QPointF(bar.right(), y), QPointF(bar.right() + 4, y));
    painter.drawText(QRectF(bar.right() + 6, y - 8, area.right() - bar.right() - 6, 16),
                     Qt::AlignLeft | Qt::AlignVCenter, Number(std::fabs(v) < step * 1e-9 ? 0 : v));
  }
  painter.drawText(QRectF(area.left(), area.top() + kTop - 6, area.width(), 22), Qt::AlignCenter | Qt::TextWordWrap,
                   QString::fromStdString(column.barTitle));
  painter.restore();
}

}  // namespace

double HeatMapPanelWidth(PictureSize size) { return size.width - kBarArea; }

std::optional<std::string> PaintHeatMaps(QPainter& painter, const std::vector<GroupGrid>& grids,
                                         const GroupColumn& column, PictureSize size) {
  double low = 0, high = 1;
  if (!column.share) {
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
    if (!(high > low)) high = low + 1;
  }
  const QRectF area(0, 0, HeatMapPanelWidth(size), size.height);
  const auto panels = grids.size() <= kMostPanels ? PanelGrid(area, grids.size(), false) : std::nullopt;
  if (!panels)
    return PanelProblem(grids.size(), area.width(), area.height(), "pick runs with --runs (e.g. --runs 1-4)");
  for (size_t i = 0; i < grids.size(); ++i) PaintPanel(painter, grids[i], (*panels)[i], low, high, column);
  PaintColourBar(painter, QRectF(area.right(), 0, kBarArea, (*panels)[0].height()), low, high, column);
  return std::nullopt;
}

}  // namespace vantorel::cli

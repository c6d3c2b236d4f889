#include "ChartRender.h"

#include <QAreaSeries>
#include <QChart>
#include <QGraphicsScene>
#include <QLineSeries>
#include <QPainter>
#include <QScatterSeries>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>

#include "Legend.h"
#include "PanelGrid.h"
#include "ColumnKinds.h"

namespace vantorel::cli {
namespace {

// A series' colour in the app's chart (run/Columns.h), darkened where it is too light to
// read as a thin line on white (a yellow), so that its brightness is at most that of gold.
QColor SeriesColour(const TrajectoryColumn& series) {
  const QColor colour(series.colour.red, series.colour.green, series.colour.blue);
  const double luma = 0.299 * colour.red() + 0.587 * colour.green() + 0.114 * colour.blue();
  constexpr double kLightest = 180;
  return luma > kLightest ? colour.darker(static_cast<int>(100 * luma / kLightest)) : colour;
}

QString SeriesTitle(const TrajectoryColumn& series) { return QString::fromStdString(series.title); }

// Runs overlaid take a colour each; their series are told apart by the line's pattern
// and a lighter or darker shade of the run's colour.
Qt::PenStyle OverlayPattern(size_t series) {
  constexpr Qt::PenStyle patterns[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine, Qt::DashDotDotLine};
  return patterns[series % std::size(patterns)];
}

QColor OverlayShade(const QColor& hue, size_t series) {
  if (series == 0) return hue;
  const int factor = 100 + 30 * static_cast<int>((series + 1) / 2);
  return series % 2 == 1 ? hue.lighter(factor) : hue.darker(factor);
}

// Distinct hues for runs or lines; past eight, evenly spaced hues.
QColor Hue(size_t i, size_t count) {
  static const QColor palette[] = {QColor(0, 90, 200),    QColor(213, 94, 0),  QColor(0, 150, 90),
                                   QColor(204, 121, 167), QColor(230, 159, 0), QColor(86, 180, 233),
                                   QColor(120, 60, 160),  QColor(90, 90, 90)};
  if (count <= 8) return palette[i];
  return QColor::fromHsv(static_cast<int>(360.0 * static_cast<double>(i) / static_cast<double>(count)), 220, 200);
}

QLineSeries* Line(const std::vector<SeriesPoint>& points, const QColor& colour, Qt::PenStyle style) {
  auto* series = new QLineSeries;
  QList<QPointF> list;
  list.reserve(static_cast<qsizetype>(points.size()));
  for (const SeriesPoint& p : points) list.append(QPointF(static_cast<double>(p.x), p.y));
  series->replace(list);
  series->setPen(QPen(colour, 1.6, style));
  return series;
}

QValueAxis* Axis(const QString& title, double low, double high, bool nice) {
  auto* axis = new QValueAxis;
  axis->setTitleText(title);
  axis->setRange(low, high);
  axis->setTickCount(6);
  if (nice) axis->applyNiceNumbers();
  axis->setLabelFormat("%g");
  return axis;
}

QChart* NewChart(const QString& title) {
  auto* chart = new QChart;
  chart->setTitle(title);
  chart->setAnimationOptions(QChart::NoAnimation);
  chart->legend()->hide();
  chart->setBackgroundBrush(Qt::white);
  chart->setMargins(QMargins(4, 4, 4, 4));
  return chart;
}

void Attach(QChart* chart, QValueAxis* x, QValueAxis* y) {
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
  for (QAbstractSeries* series : chart->series()) {
    series->attachAxis(x);
    series->attachAxis(y);
  }
}

// Lays out panels above the legend, paints both.
// Refuses (without painting) panels that do not fit beside the legend.
template <typename FillPanel>
std::optional<std::string> PaintPanels(QPainter& painter, PictureSize size, size_t count, bool square,
                                       const Legend& legend, const std::string& chooseFewer, FillPanel fill) {
  const double legendHeight = legend.Height(size.width);
  if (size.height - legendHeight < kPanelMinHeight) {
    // The legend alone takes (nearly) the whole height: no panel size could help.
    return "the legend needs " + std::to_string(static_cast<int>(std::ceil(legendHeight))) + " of the " +
           std::to_string(size.height) + " pixels of --height, leaving no room for a panel: give a larger --height " +
           "or --width, or " + chooseFewer;
  }
  const QRectF area(0, 0, size.width, size.height - legendHeight);
  const auto panels = count <= kMostPanels ? PanelGrid(area, count, square) : std::nullopt;
  if (!panels) return PanelProblem(count, area.width(), area.height(), chooseFewer);
  QGraphicsScene scene;
  for (size_t i = 0; i < panels->size(); ++i) {
    // Laid out once its series and axes are in.
    QChart* chart = fill(i);
    scene.addItem(chart);
    chart->setGeometry((*panels)[i]);
  }
  const QRectF whole(0, 0, size.width, size.height);
  scene.render(&painter, whole, whole);
  legend.Paint(painter, QRectF(0, size.height - legendHeight, size.width, legendHeight));
  return std::nullopt;
}

double LastGeneration(const std::vector<ReducedRun>& runs) {
  double last = 1;
  for (const ReducedRun& r : runs) last = std::max(last, static_cast<double>(r.series.front().lastX()));
  return last;
}

}  // namespace

std::optional<std::string> PaintRuns(QPainter& painter, const std::vector<ReducedRun>& runs, RunLayout layout,
                                     PictureSize size) {
  const std::string chooseFewer = "pick runs with --runs (e.g. --runs 1-6) or use --layout overlay or series";
  const double xMax = LastGeneration(runs);
  const QString yTitle = "share / level";
  if (runs.size() == 1 && layout != RunLayout::Series) layout = RunLayout::Panels;
  const auto series = PopulationSeries();
  if (layout == RunLayout::Panels) {
    std::vector<LegendEntry> entries;
    for (const TrajectoryColumn* s : series)
      entries.push_back({SeriesColour(*s), Qt::SolidLine, false, SeriesTitle(*s)});
    return PaintPanels(painter, size, runs.size(), false, Legend(entries), chooseFewer, [&](size_t i) {
      QChart* chart = NewChart(QString("run %1").arg(runs[i].run));
      for (size_t k = 0; k < series.size(); ++k) {
        chart->addSeries(Line(runs[i].series[k].Points(), SeriesColour(*series[k]), Qt::SolidLine));
      }
      Attach(chart, Axis("generation", 0, xMax, true), Axis(yTitle, 0, 1, false));
      return chart;
    });
  }
  std::vector<LegendEntry> entries;
  for (size_t r = 0; r < runs.size(); ++r) {
    entries.push_back({Hue(r, runs.size()), Qt::SolidLine, false, QString("run %1").arg(runs[r].run)});
  }
  if (layout == RunLayout::Overlay) {
    for (size_t k = 0; k < series.size(); ++k) {
      entries.push_back({Qt::darkGray, OverlayPattern(k), false, SeriesTitle(*series[k])});
    }
    return PaintPanels(painter, size, 1, false, Legend(entries), chooseFewer, [&](size_t) {
      QChart* chart = NewChart(QString("%1 runs").arg(runs.size()));
      for (size_t r = 0; r < runs.size(); ++r) {
        const QColor hue = Hue(r, runs.size());
        for (size_t k = 0; k < series.size(); ++k) {
          chart->addSeries(Line(runs[r].series[k].Points(), OverlayShade(hue, k), OverlayPattern(k)));
        }
      }
      Attach(chart, Axis("generation", 0, xMax, true), Axis(yTitle, 0, 1, false));
      return chart;
    });
  }
  return PaintPanels(painter, size, series.size(), false, Legend(entries), chooseFewer, [&](size_t i) {
    QChart* chart = NewChart(SeriesTitle(*series[i]));
    for (size_t r = 0; r < runs.size(); ++r) {
      chart->addSeries(Line(runs[r].series[i].Points(), Hue(r, runs.size()), Qt::SolidLine));
    }
    Attach(chart, Axis("generation", 0, xMax, true), Axis(SeriesTitle(*series[i]), 0, 1, false));
    return chart;
  });
}

bool BandOf(const study::SampleSummary& s, Interval interval, double& low, double& high) {
  if (interval == Interval::StandardError) {
    if (!s.se) return false;
    low = *s.mean - *s.se;
    high = *s.mean + *s.se;
    return true;
  }
  if (!s.ciLow) return false;
  low = *s.ciLow;
  high = *s.ciHigh;
  return true;
}

std::optional<std::string> PaintSweep(QPainter& painter, const std::vector<SweepFacet>& facets,
                                      const SweepPicture& picture, PictureSize size) {
  const SweepPlotRequest& request = picture.request;
  // One colour per --by value, the same in every panel.
  std::vector<std::string> byValues;
  for (const SweepFacet& f : facets) {
    for (const SweepLine& l : f.lines) {
      if (std::find(byValues.begin(), byValues.end(), l.by) == byValues.end()) byValues.push_back(l.by);
    }
  }
  const auto colourOf = [&](const std::string& by) {
    return Hue(static_cast<size_t>(std::find(byValues.begin(), byValues.end(), by) - byValues.begin()),
               byValues.size());
  };
  // Axes shared by all panels: shares and levels from 0 to 1, others from the data.
  double xMin = INFINITY, xMax = -INFINITY, yMin = INFINITY, yMax = -INFINITY;
  for (const SweepFacet& f : facets) {
    for (const SweepLine& l : f.lines) {
      for (const SweepPoint& p : l.points) {
        if (!p.summary.mean) continue;
        xMin = std::min(xMin, p.x);
        xMax = std::max(xMax, p.x);
        double low = *p.summary.mean, high = *p.summary.mean;
        BandOf(p.summary, picture.interval, low, high);
        yMin = std::min(yMin, low);
        yMax = std::max(yMax, high);
      }
    }
  }
  const bool share = IsShareOrLevel(request.stat);
  if (share) {
    yMin = 0;
    yMax = 1;
  } else {
    if (!(yMax > yMin)) yMax = yMin + 1;
    const double margin = (yMax - yMin) * 0.05;
    yMin -= margin;
    yMax += margin;
  }
  if (!(xMax > xMin)) xMax = xMin + 1;

  const QString bandName = picture.interval == Interval::StandardError
                               ? "band: mean \u00b1 1 standard error"
                               : "band: 95 % confidence interval of the mean (Student's t)";
  std::vector<LegendEntry> entries;
  for (const std::string& by : byValues) {
    entries.push_back({colourOf(by), Qt::SolidLine, false,
                       request.by.empty() ? QString::fromStdString("mean of " + request.stat + " over the replicates")
                                          : QString::fromStdString(request.by + " = " + by)});
  }
  entries.push_back({Qt::gray, Qt::SolidLine, true, bandName});
  const QString title = QString::fromStdString(request.stat + " by " + request.param);
  return PaintPanels(painter, size, facets.size(), true, Legend(entries),
                     "keep the rows of fewer --facet values, or facet by another column", [&](size_t i) {
                       const SweepFacet& facet = facets[i];
                       QChart* chart = NewChart(
                           request.facet.empty() ? title : QString::fromStdString(request.facet + " = " + facet.facet));
                       for (const SweepLine& line : facet.lines) {
                         const QColor colour = colourOf(line.by);
                         auto* mean = new QLineSeries;
                         auto* upper = new QLineSeries;
                         auto* lower = new QLineSeries;
                         auto* markers = new QScatterSeries;
                         for (const SweepPoint& p : line.points) {
                           if (!p.summary.mean) continue;
                           mean->append(p.x, *p.summary.mean);
                           markers->append(p.x, *p.summary.mean);
                           double low = *p.summary.mean, high = *p.summary.mean;
                           BandOf(p.summary, picture.interval, low, high);
                           upper->append(p.x, high);
                           lower->append(p.x, low);
                         }
                         auto* band = new QAreaSeries(upper, lower);
                         upper->setParent(band);  // the band does not own the lines it spans
                         lower->setParent(band);
                         QColor fill = colour;
                         fill.setAlpha(60);
                         band->setBrush(fill);
                         band->setPen(Qt::NoPen);
                         chart->addSeries(band);
                         mean->setPen(QPen(colour, 2));
                         chart->addSeries(mean);
                         markers->setColor(colour);
                         markers->setBorderColor(colour);
                         markers->setMarkerSize(7);
                         chart->addSeries(markers);
                       }
                       Attach(chart, Axis(QString::fromStdString(request.param), xMin, xMax, false),
                              Axis(QString::fromStdString(request.stat), yMin, yMax, !share));
                       return chart;
                     });
}

}  // namespace vantorel::cli

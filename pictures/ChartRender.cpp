#include "ChartRender.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QFont>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QLineSeries>
#include <QPainter>
#include <QScatterSeries>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <set>

#include "GroupLines.h"
#include "Legend.h"
#include "NumberFormat.h"
#include "Palette.h"
#include "PanelGrid.h"
#include "ValueAxis.h"

namespace vantorel::pictures {
namespace {

// Text and lengths at the picture's scale (PictureSize::Unit()).
struct Style {
  double unit = 1;
  double font = 12;  // pixels

  explicit Style(PictureSize size) : unit(size.Unit()), font(size.FontPixels()) {}

  QFont Font(double scale = 1, bool bold = false) const {
    QFont f("DejaVu Sans");
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(font * scale))));
    f.setBold(bold);
    return f;
  }
  Legend MakeLegend(std::vector<LegendEntry> entries, const std::string& title = {}) const {
    return Legend(std::move(entries), font * 13 / 12, QString::fromStdString(title));
  }
};

QString Capitalized(const std::string& text) {
  QString s = QString::fromStdString(text);
  if (!s.isEmpty()) s[0] = s[0].toUpper();
  return s;
}

QString SeriesTitle(const TrajectoryColumn& series) { return Capitalized(series.title); }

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

QLineSeries* Line(const std::vector<SeriesPoint>& points, const QColor& colour, Qt::PenStyle style, double width) {
  auto* series = new QLineSeries;
  QList<QPointF> list;
  list.reserve(static_cast<qsizetype>(points.size()));
  for (const SeriesPoint& p : points) list.append(QPointF(static_cast<double>(p.x), p.y));
  series->replace(list);
  series->setPen(QPen(colour, width, style));
  return series;
}

// Ticks every `step` from 0, labelled with as many decimals as the step needs, on a range
// that may reach past the outer ticks (so that points and bands at the ends stay inside).
QValueAxis* StepAxis(const QString& title, double low, double high, double step, const Style& style) {
  auto* axis = new QValueAxis;
  axis->setTitleText(title);
  axis->setRange(low, high);
  axis->setTickType(QValueAxis::TicksDynamic);
  axis->setTickAnchor(0);
  axis->setTickInterval(step);
  const int decimals = std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
  axis->setLabelFormat(QString("%.%1f").arg(decimals));
  axis->setLabelsFont(style.Font());
  axis->setTitleFont(style.Font());
  return axis;
}

// Ticks at each of the studied values, labelled as the summary writes them.
QValueAxis* StudiedAxis(const QString& title, const std::set<double>& values, double low, double high,
                        const Style& style) {
  auto* axis = new QCategoryAxis;
  axis->setTitleText(title);
  axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  axis->setRange(low, high);
  axis->setStartValue(low);
  for (double v : values) axis->append(QString::fromStdString(FormatDouble(v)), v);
  axis->setLabelsFont(style.Font());
  axis->setTitleFont(style.Font());
  return axis;
}

// [low, high] widened by `share` of its span on each side.
void Pad(double& low, double& high, double share) {
  if (!(high > low)) high = low + 1;
  const double pad = (high - low) * share;
  low -= pad;
  high += pad;
}

QChart* NewChart(const QString& title, const Style& style) {
  auto* chart = new QChart;
  chart->setTitle(title);
  chart->setTitleFont(style.Font(1.1, true));
  chart->setAnimationOptions(QChart::NoAnimation);
  chart->legend()->hide();
  chart->setBackgroundBrush(Qt::white);
  const int margin = static_cast<int>(std::lround(4 * style.unit));
  chart->setMargins(QMargins(margin, margin, margin, margin));
  return chart;
}

// The property of a series that names its value axis: 0 (or none) the left, 1 the right.
constexpr char kValueAxis[] = "valueAxis";

// Adds the x axis and the value axes, the first on the left and a second on the right,
// and attaches every series to x and to the value axis it names.
void Attach(QChart* chart, QValueAxis* x, const std::vector<QValueAxis*>& values) {
  chart->addAxis(x, Qt::AlignBottom);
  for (size_t i = 0; i < values.size(); ++i) chart->addAxis(values[i], i == 0 ? Qt::AlignLeft : Qt::AlignRight);
  for (QAbstractSeries* series : chart->series()) {
    series->attachAxis(x);
    const size_t axis = static_cast<size_t>(series->property(kValueAxis).toInt());
    series->attachAxis(values[std::min(axis, values.size() - 1)]);
  }
}

// `text` in lines of at most `width` pixels, broken between words, as the rich text an
// axis title takes (so that a long title wraps rather than being cut short).
QString Wrapped(const QString& text, const QFont& font, double width) {
  const QFontMetricsF metrics(font);
  QStringList lines;
  QString line;
  for (const QString& word : text.split(' ', Qt::SkipEmptyParts)) {
    const QString longer = line.isEmpty() ? word : line + ' ' + word;
    if (!line.isEmpty() && metrics.horizontalAdvance(longer) > width) {
      lines.append(line.toHtmlEscaped());
      line = word;
    } else {
      line = longer;
    }
  }
  if (!line.isEmpty()) lines.append(line.toHtmlEscaped());
  return lines.size() < 2 ? lines.join(QString()) : "<center>" + lines.join("<br>") + "</center>";
}

// Wraps the titles of a laid-out panel's axes to the length of their side of the plot
// area, where Qt would cut them short, and lays the panel out again.
void FitAxisTitles(QChart* chart) {
  for (int pass = 0; pass < 2; ++pass) {
    chart->layout()->activate();
    const QRectF plot = chart->plotArea();
    for (QAbstractAxis* axis : chart->axes()) {
      if (!axis->property("plainTitle").isValid()) axis->setProperty("plainTitle", axis->titleText());
      const QString title = axis->property("plainTitle").toString();
      if (title.isEmpty()) continue;
      const double room = 0.92 * (axis->orientation() == Qt::Vertical ? plot.height() : plot.width());
      axis->setTitleText(Wrapped(title, axis->titleFont(), room));
    }
    chart->layout()->invalidate();
  }
  chart->layout()->activate();
}

// A title across the top of the picture, or nothing: the height it takes.
double TitleHeight(const std::string& title, const Style& style) {
  return title.empty() ? 0 : QFontMetricsF(style.Font(1.25, true)).height() * 1.6;
}

void PaintTitle(QPainter& painter, const std::string& title, double width, const Style& style) {
  if (title.empty()) return;
  painter.save();
  painter.setFont(style.Font(1.25, true));
  painter.setPen(Qt::black);
  painter.drawText(QRectF(0, 0, width, TitleHeight(title, style)), Qt::AlignCenter, QString::fromStdString(title));
  painter.restore();
}

// Lays out panels between the title and the legend, paints all three.
// Refuses (without painting) panels that do not fit beside the legend.
template <typename FillPanel>
std::optional<std::string> PaintPanels(QPainter& painter, PictureSize size, size_t count, bool square,
                                       const Legend& legend, const std::string& title, const std::string& chooseFewer,
                                       FillPanel fill, std::optional<QSizeF> small = std::nullopt,
                                       size_t most = kMostPanels) {
  const Style style(size);
  const QSizeF least = small ? *small * style.unit : LeastPanel(style.unit, size.onPaper);
  const double legendHeight = legend.Height(size.width);
  const double titleHeight = TitleHeight(title, style);
  if (size.height - legendHeight - titleHeight < least.height()) {
    // The legend alone takes (nearly) the whole height: no panel size could help.
    return "the legend needs " + std::to_string(static_cast<int>(std::ceil(legendHeight))) + " of the " +
           std::to_string(size.height) + " pixels of --height, leaving no room for a panel: give a larger --height " +
           "or --width (or --size), a smaller --font-size, or " + chooseFewer;
  }
  const QRectF area(0, titleHeight, size.width, size.height - legendHeight - titleHeight);
  const auto panels = count <= most ? PanelGrid(area, count, square, least) : std::nullopt;
  if (!panels) return PanelProblem(count, area.width(), area.height(), chooseFewer, least, most);
  QGraphicsScene scene;
  for (size_t i = 0; i < panels->size(); ++i) {
    // Laid out once its series and axes are in.
    QChart* chart = fill(i);
    scene.addItem(chart);
    chart->setGeometry((*panels)[i]);
    FitAxisTitles(chart);
  }
  const QRectF whole(0, 0, size.width, size.height);
  scene.render(&painter, whole, whole);
  PaintTitle(painter, title, size.width, style);
  legend.Paint(painter, QRectF(0, size.height - legendHeight, size.width, legendHeight));
  return std::nullopt;
}

double LastGeneration(const std::vector<ReducedRun>& runs) {
  double last = 1;
  for (const ReducedRun& r : runs) last = std::max(last, static_cast<double>(r.series.front().lastX()));
  return last;
}

// The generation axis of runs: from 0 to the last generation, round ticks.
QValueAxis* GenerationAxis(const PictureText& text, double first, double last, const Style& style) {
  const double step = NiceStep(last - first, 5);
  double low = first, high = last;
  Pad(low, high, 0.01);
  return StepAxis(QString::fromStdString(text.xLabel.empty() ? "Generation" : text.xLabel), low, high, step, style);
}

QValueAxis* ValueAxisOf(const QString& title, const AxisScale& scale, const Style& style) {
  return StepAxis(title, scale.low, scale.high, scale.step, style);
}

// The value axes of population series drawn in one panel: the series of the first one's
// basis on the left, any others on a right-hand axis, so that a payoff neither squeezes
// the shares nor is squeezed by them. Each spans its series' values in every run drawn.
struct SeriesAxis {
  std::vector<size_t> series;  // indices into PopulationSeries()
  AxisBasis basis = AxisBasis::Unit;
  ValueSpan values;
  QString title;
};

std::vector<SeriesAxis> SeriesAxes(const std::vector<size_t>& drawn, const std::vector<ReducedRun>& runs,
                                   const std::string& yLabel) {
  const auto columns = PopulationSeries();
  const auto basisOf = [&](size_t k) { return BasisOf(columns[k]->info.kind); };
  std::vector<SeriesAxis> axes;
  for (size_t k : drawn) {
    const size_t at = axes.empty() || basisOf(k) == axes.front().basis ? 0 : 1;
    if (axes.size() <= at) axes.push_back({{}, basisOf(k), {}, {}});
    SeriesAxis& axis = axes[at];
    if (axis.basis != basisOf(k)) axis.basis = AxisBasis::Data;  // a right-hand axis of several kinds
    axis.series.push_back(k);
    for (const ReducedRun& run : runs) {
      for (const SeriesPoint& p : run.series[k].Points()) axis.values.Add(p.y);
    }
  }
  for (SeriesAxis& axis : axes) {
    if (axis.series.size() == 1) {
      axis.title = SeriesTitle(*columns[axis.series.front()]);
    } else if (axis.basis == AxisBasis::Unit) {
      axis.title = "Share or level";
    } else {
      QStringList titles;
      for (size_t k : axis.series) titles.append(SeriesTitle(*columns[k]));
      axis.title = titles.join(", ");
    }
  }
  if (!yLabel.empty() && !axes.empty()) axes.front().title = QString::fromStdString(yLabel);
  return axes;
}

// The axis a series is drawn on, and the Qt axes of a panel: a little room above and
// below for lines along the ends.
size_t AxisOf(const std::vector<SeriesAxis>& axes, size_t series) {
  for (size_t a = 0; a < axes.size(); ++a) {
    if (std::find(axes[a].series.begin(), axes[a].series.end(), series) != axes[a].series.end()) return a;
  }
  return 0;
}

std::vector<QValueAxis*> ValueAxes(const std::vector<SeriesAxis>& axes, const Style& style) {
  std::vector<QValueAxis*> made;
  for (const SeriesAxis& axis : axes) {
    made.push_back(ValueAxisOf(axis.title, ScaleAxis(axis.basis, axis.values, 5, 0.03), style));
    made.back()->setGridLineVisible(made.size() == 1);  // the right-hand axis has ticks, the left the grid
  }
  return made;
}

// A series' name in a legend, with the side of its axis when a panel has two.
QString SeriesLabel(const std::vector<SeriesAxis>& axes, size_t series) {
  const QString title = SeriesTitle(*PopulationSeries()[series]);
  return axes.size() > 1 && AxisOf(axes, series) == 1 ? title + " (right axis)" : title;
}

}  // namespace

std::optional<std::string> PaintRuns(QPainter& painter, const std::vector<ReducedRun>& runs, RunLayout layout,
                                     PictureSize size, const PictureText& text) {
  const Style style(size);
  const std::string chooseFewer = "pick runs with --runs (e.g. --runs 1-6) or use --layout overlay or series";
  const double xMax = LastGeneration(runs);
  const double lineWidth = 1.6 * style.unit;
  if (runs.size() == 1 && layout != RunLayout::Series) layout = RunLayout::Panels;
  const auto series = PopulationSeries();
  std::vector<size_t> every(series.size());
  for (size_t k = 0; k < every.size(); ++k) every[k] = k;
  // The runs of every panel share their axes, so that panels compare at a glance.
  const std::vector<SeriesAxis> axes = SeriesAxes(every, runs, text.yLabel);
  const auto line = [&](const SeriesReducer& reduced, size_t k, const QColor& colour, Qt::PenStyle pattern) {
    QLineSeries* drawn = Line(reduced.Points(), colour, pattern, lineWidth);
    drawn->setProperty(kValueAxis, static_cast<int>(AxisOf(axes, k)));
    return drawn;
  };
  const auto seriesColour = [&](size_t k) { return PaletteColour(k, series.size()); };
  const auto runTitle = [&](int32_t run) { return text.ValueText("run", std::to_string(run)); };
  if (layout == RunLayout::Panels) {
    std::vector<LegendEntry> entries;
    for (size_t k = 0; k < series.size(); ++k) {
      entries.push_back({seriesColour(k), Qt::SolidLine, false, SeriesLabel(axes, k)});
    }
    return PaintPanels(
        painter, size, runs.size(), false, style.MakeLegend(entries, text.legendTitle),
        runs.size() == 1 ? std::string() : text.title, chooseFewer, [&](size_t i) {
          QChart* chart = NewChart(
              QString::fromStdString(runs.size() == 1 && !text.title.empty() ? text.title : runTitle(runs[i].run)),
              style);
          for (size_t k = 0; k < series.size(); ++k) {
            chart->addSeries(line(runs[i].series[k], k, seriesColour(k), Qt::SolidLine));
          }
          Attach(chart, GenerationAxis(text, 0, xMax, style), ValueAxes(axes, style));
          return chart;
        });
  }
  std::vector<LegendEntry> entries;
  for (size_t r = 0; r < runs.size(); ++r) {
    entries.push_back(
        {PaletteColour(r, runs.size()), Qt::SolidLine, false, QString::fromStdString(runTitle(runs[r].run))});
  }
  if (layout == RunLayout::Overlay) {
    for (size_t k = 0; k < series.size(); ++k) {
      entries.push_back({Qt::darkGray, OverlayPattern(k), false, SeriesLabel(axes, k)});
    }
    return PaintPanels(
        painter, size, 1, false, style.MakeLegend(entries, text.legendTitle), {}, chooseFewer, [&](size_t) {
          QChart* chart = NewChart(
              QString::fromStdString(text.title.empty() ? std::to_string(runs.size()) + " runs" : text.title), style);
          for (size_t r = 0; r < runs.size(); ++r) {
            const QColor hue = PaletteColour(r, runs.size());
            for (size_t k = 0; k < series.size(); ++k) {
              chart->addSeries(line(runs[r].series[k], k, OverlayShade(hue, k), OverlayPattern(k)));
            }
          }
          Attach(chart, GenerationAxis(text, 0, xMax, style), ValueAxes(axes, style));
          return chart;
        });
  }
  return PaintPanels(
      painter, size, series.size(), false, style.MakeLegend(entries, text.legendTitle), text.title, chooseFewer,
      [&](size_t i) {
        // A panel per series, on the axis of its own kind.
        const std::vector<SeriesAxis> own = SeriesAxes({i}, runs, text.yLabel);
        QChart* chart = NewChart(SeriesTitle(*series[i]), style);
        for (size_t r = 0; r < runs.size(); ++r) {
          chart->addSeries(Line(runs[r].series[i].Points(), PaletteColour(r, runs.size()), Qt::SolidLine, lineWidth));
        }
        Attach(chart, GenerationAxis(text, 0, xMax, style), ValueAxes(own, style));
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
  const Style style(size);
  const SweepPlotRequest& request = picture.request;
  const PictureText& text = picture.text;
  const std::vector<std::string> byColumns = LineColumns(request);
  // A first passage is drawn as its median over every replicate, with no band: the mean
  // of those that reached it would leave out the slowest.
  const bool passage = IsFirstPassage(request.stat);
  const auto valueOf = [&](const SweepPoint& p) -> std::optional<double> {
    if (!passage) return p.summary.mean;
    return p.passage ? p.passage->median : std::nullopt;
  };
  const auto bandOf = [&](const SweepPoint& p, double& low, double& high) {
    return !passage && BandOf(p.summary, picture.interval, low, high);
  };
  const auto partial = [&](const SweepPoint& p) { return p.passage && p.passage->reached < p.passage->runs; };
  // One colour per line, the same in every panel.
  std::vector<std::vector<std::string>> byValues;
  for (const SweepFacet& f : facets) {
    for (const SweepLine& l : f.lines) {
      if (std::find(byValues.begin(), byValues.end(), l.by) == byValues.end()) byValues.push_back(l.by);
    }
  }
  const auto colourOf = [&](const std::vector<std::string>& by) {
    return PaletteColour(static_cast<size_t>(std::find(byValues.begin(), byValues.end(), by) - byValues.begin()),
                         byValues.size());
  };
  // Axes shared by all panels, the values' from the statistic's kind (ValueAxis.h), with a
  // margin so that no point or band touches the frame.
  double xMin = INFINITY, xMax = -INFINITY;
  ValueSpan ys;
  std::set<double> studied;
  size_t leftOut = 0;
  bool anyPartial = false;
  for (const SweepFacet& f : facets) {
    for (const SweepLine& l : f.lines) {
      for (const SweepPoint& p : l.points) {
        const std::optional<double> value = valueOf(p);
        if (passage && !value) ++leftOut;
        if (!value && !passage) continue;
        studied.insert(p.x);
        xMin = std::min(xMin, p.x);
        xMax = std::max(xMax, p.x);
        if (!value) continue;
        anyPartial = anyPartial || partial(p);
        double low = *value, high = *value;
        bandOf(p, low, high);
        ys.Add(low);
        ys.Add(high);
      }
    }
  }
  const AxisScale yScale = ScaleAxis(StatisticBasis(request.stat), ys, 5, 0.04);
  if (!(xMax >= xMin)) xMin = 0, xMax = 1;
  const double xStep = NiceStep(xMax - xMin, 5);
  Pad(xMin, xMax, 0.05);

  const QString centre = passage ? "Median over the replicates (runs that never reached count as later than their end)"
                                 : "Mean over the replicates";
  std::vector<LegendEntry> entries;
  for (const std::vector<std::string>& by : byValues) {
    entries.push_back({colourOf(by), Qt::SolidLine, false,
                       byColumns.empty() ? centre : QString::fromStdString(text.ValuesText(byColumns, by)), true});
  }
  if (!passage) {
    entries.push_back({Qt::gray, Qt::SolidLine, true,
                       picture.interval == Interval::StandardError ? "Mean \u00b1 1 standard error"
                                                                   : "95 % confidence interval of the mean"});
  } else {
    if (!byColumns.empty()) entries.push_back({Qt::darkGray, Qt::SolidLine, false, centre, true});
    if (anyPartial) {
      entries.push_back({Qt::darkGray, Qt::SolidLine, false, "Open marker: not every replicate reached it", true,
                         LegendEntry::Swatch::OpenMarker});
    }
    if (leftOut > 0) {
      entries.push_back({Qt::black, Qt::SolidLine, false,
                         QString("%1 %2 left out: fewer than half the replicates reached it")
                             .arg(leftOut)
                             .arg(leftOut == 1 ? "point" : "points"),
                         false, LegendEntry::Swatch::None});
    }
  }
  const QString xTitle = QString::fromStdString(text.xLabel.empty() ? SettingAxisTitle(request.param) : text.xLabel);
  const QString yTitle =
      QString::fromStdString(text.yLabel.empty() ? StatisticAxisTitle(request.stat, text.window) : text.yLabel);
  const bool onePanel = request.facet.empty();
  return PaintPanels(
      painter, size, facets.size(), true, style.MakeLegend(entries, text.legendTitle), onePanel ? "" : text.title,
      "keep the rows of fewer --facet values with --where, or facet by another column", [&](size_t i) {
        const SweepFacet& facet = facets[i];
        QChart* chart =
            NewChart(QString::fromStdString(onePanel ? text.title : text.ValueText(request.facet, facet.facet)), style);
        for (const SweepLine& line : facet.lines) {
          const QColor colour = colourOf(line.by);
          auto* upper = new QLineSeries;
          auto* lower = new QLineSeries;
          auto* markers = new QScatterSeries;
          auto* open = new QScatterSeries;  // points that not every replicate reached
          // The line breaks where a point is left out: nothing is drawn across it.
          std::vector<QLineSeries*> pieces{new QLineSeries};
          bool band = false;
          for (const SweepPoint& p : line.points) {
            const std::optional<double> value = valueOf(p);
            if (!value) {
              if (pieces.back()->count() > 0) pieces.push_back(new QLineSeries);
              continue;
            }
            pieces.back()->append(p.x, *value);
            (partial(p) ? open : markers)->append(p.x, *value);
            double low = *value, high = *value;
            if (bandOf(p, low, high)) band = true;
            upper->append(p.x, high);
            lower->append(p.x, low);
          }
          if (band || !passage) {
            auto* area = new QAreaSeries(upper, lower);
            upper->setParent(area);  // the band does not own the lines it spans
            lower->setParent(area);
            QColor fill = colour;
            fill.setAlpha(60);
            area->setBrush(fill);
            area->setPen(Qt::NoPen);
            chart->addSeries(area);
          } else {
            delete upper;
            delete lower;
          }
          for (QLineSeries* piece : pieces) {
            piece->setPen(QPen(colour, 2 * style.unit));
            chart->addSeries(piece);
          }
          markers->setColor(colour);
          markers->setBorderColor(colour);
          markers->setMarkerSize(7 * style.unit);
          chart->addSeries(markers);
          open->setColor(Qt::white);
          open->setPen(QPen(colour, 1.6 * style.unit));
          open->setMarkerSize(7 * style.unit);
          chart->addSeries(open);
        }
        QValueAxis* x = studied.size() <= kMostStudiedTicks ? StudiedAxis(xTitle, studied, xMin, xMax, style)
                                                            : StepAxis(xTitle, xMin, xMax, xStep, style);
        Attach(chart, x, {ValueAxisOf(yTitle, yScale, style)});
        return chart;
      });
}

std::optional<std::string> PaintGroupLines(QPainter& painter, const std::vector<GroupSeries>& groups,
                                           const std::string& columnTitle, AxisBasis basis, PictureSize size,
                                           const PictureText& text) {
  const Style style(size);
  // Panels by group, runs by colour.
  std::vector<int32_t> groupNumbers, runNumbers;
  double first = INFINITY, last = -INFINITY;
  ValueSpan values;
  for (const GroupSeries& g : groups) {
    if (std::find(groupNumbers.begin(), groupNumbers.end(), g.group) == groupNumbers.end()) {
      groupNumbers.push_back(g.group);
    }
    if (std::find(runNumbers.begin(), runNumbers.end(), g.run) == runNumbers.end()) runNumbers.push_back(g.run);
    for (const SeriesPoint& p : g.series.Points()) {
      first = std::min(first, static_cast<double>(p.x));
      last = std::max(last, static_cast<double>(p.x));
      values.Add(p.y);
    }
  }
  std::sort(groupNumbers.begin(), groupNumbers.end());
  if (!(last > first)) last = first + 1;
  const AxisScale yScale = ScaleAxis(basis, values, 3, 0.04);
  std::vector<LegendEntry> entries;
  for (size_t r = 0; r < runNumbers.size(); ++r) {
    entries.push_back({PaletteColour(r, runNumbers.size()), Qt::SolidLine, false,
                       QString::fromStdString(text.ValueText("run", std::to_string(runNumbers[r])))});
  }
  const std::string yTitle = text.yLabel.empty() ? columnTitle : text.yLabel;
  return PaintPanels(
      painter, size, groupNumbers.size(), true, style.MakeLegend(entries, text.legendTitle),
      text.title.empty() ? Capitalized(yTitle).toStdString() + " of each group" : text.title,
      "draw the groups as a heat map (--layout heatmap), or pick runs with --runs",
      [&](size_t i) {
        QChart* chart =
            NewChart(QString::fromStdString(text.ValueText("group", std::to_string(groupNumbers[i]))), style);
        chart->setTitleFont(style.Font(0.9));
        const int margin = static_cast<int>(std::lround(2 * style.unit));
        chart->setMargins(QMargins(margin, margin, margin, margin));
        for (const GroupSeries& g : groups) {
          if (g.group != groupNumbers[i]) continue;
          const size_t r =
              static_cast<size_t>(std::find(runNumbers.begin(), runNumbers.end(), g.run) - runNumbers.begin());
          chart->addSeries(
              Line(g.series.Points(), PaletteColour(r, runNumbers.size()), Qt::SolidLine, 1.2 * style.unit));
        }
        QValueAxis* x = GenerationAxis(text, first, last, style);
        x->setTickInterval(NiceStep(last - first, 2));
        x->setTitleText({});
        Attach(chart, x, {ValueAxisOf({}, yScale, style)});
        return chart;
      },
      kSmallPanelLeast, kMostSmallPanels);
}

}  // namespace vantorel::pictures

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

#include "ColumnKinds.h"
#include "GroupLines.h"
#include "Legend.h"
#include "NumberFormat.h"
#include "Palette.h"
#include "PanelGrid.h"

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

// Round steps (1, 2 or 5 times a power of ten) giving about `count` ticks over `range`.
double NiceStep(double range, int count) {
  if (!(range > 0)) return 1;
  const double raw = range / count;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0, 10.0}) {
    if (m * power >= raw * (1 - 1e-9)) return m * power;
  }
  return 10 * power;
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

void Attach(QChart* chart, QValueAxis* x, QValueAxis* y) {
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
  for (QAbstractSeries* series : chart->series()) {
    series->attachAxis(x);
    series->attachAxis(y);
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

// Shares and levels from 0 to 1, a little room above and below for lines along the ends.
QValueAxis* ShareAxis(const QString& title, const Style& style) { return StepAxis(title, -0.03, 1.03, 0.2, style); }

}  // namespace

std::optional<std::string> PaintRuns(QPainter& painter, const std::vector<ReducedRun>& runs, RunLayout layout,
                                     PictureSize size, const PictureText& text) {
  const Style style(size);
  const std::string chooseFewer = "pick runs with --runs (e.g. --runs 1-6) or use --layout overlay or series";
  const double xMax = LastGeneration(runs);
  const QString yTitle = QString::fromStdString(text.yLabel.empty() ? "Share or level" : text.yLabel);
  const double lineWidth = 1.6 * style.unit;
  if (runs.size() == 1 && layout != RunLayout::Series) layout = RunLayout::Panels;
  const auto series = PopulationSeries();
  const auto seriesColour = [&](size_t k) { return PaletteColour(k, series.size()); };
  const auto runTitle = [&](int32_t run) { return text.ValueText("run", std::to_string(run)); };
  if (layout == RunLayout::Panels) {
    std::vector<LegendEntry> entries;
    for (size_t k = 0; k < series.size(); ++k) {
      entries.push_back({seriesColour(k), Qt::SolidLine, false, SeriesTitle(*series[k])});
    }
    return PaintPanels(
        painter, size, runs.size(), false, style.MakeLegend(entries, text.legendTitle),
        runs.size() == 1 ? std::string() : text.title, chooseFewer, [&](size_t i) {
          QChart* chart = NewChart(
              QString::fromStdString(runs.size() == 1 && !text.title.empty() ? text.title : runTitle(runs[i].run)),
              style);
          for (size_t k = 0; k < series.size(); ++k) {
            chart->addSeries(Line(runs[i].series[k].Points(), seriesColour(k), Qt::SolidLine, lineWidth));
          }
          Attach(chart, GenerationAxis(text, 0, xMax, style), ShareAxis(yTitle, style));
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
      entries.push_back({Qt::darkGray, OverlayPattern(k), false, SeriesTitle(*series[k])});
    }
    return PaintPanels(
        painter, size, 1, false, style.MakeLegend(entries, text.legendTitle), {}, chooseFewer, [&](size_t) {
          QChart* chart = NewChart(
              QString::fromStdString(text.title.empty() ? std::to_string(runs.size()) + " runs" : text.title), style);
          for (size_t r = 0; r < runs.size(); ++r) {
            const QColor hue = PaletteColour(r, runs.size());
            for (size_t k = 0; k < series.size(); ++k) {
              chart->addSeries(Line(runs[r].series[k].Points(), OverlayShade(hue, k), OverlayPattern(k), lineWidth));
            }
          }
          Attach(chart, GenerationAxis(text, 0, xMax, style), ShareAxis(yTitle, style));
          return chart;
        });
  }
  return PaintPanels(
      painter, size, series.size(), false, style.MakeLegend(entries, text.legendTitle), text.title, chooseFewer,
      [&](size_t i) {
        QChart* chart = NewChart(SeriesTitle(*series[i]), style);
        for (size_t r = 0; r < runs.size(); ++r) {
          chart->addSeries(Line(runs[r].series[i].Points(), PaletteColour(r, runs.size()), Qt::SolidLine, lineWidth));
        }
        Attach(chart, GenerationAxis(text, 0, xMax, style),
               ShareAxis(text.yLabel.empty() ? SeriesTitle(*series[i]) : yTitle, style));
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
  // Axes shared by all panels: shares and levels from 0 to 1 (further where a band
  // reaches), others from the data; a margin so that no point or band touches the frame.
  double xMin = INFINITY, xMax = -INFINITY, yMin = INFINITY, yMax = -INFINITY;
  std::set<double> studied;
  for (const SweepFacet& f : facets) {
    for (const SweepLine& l : f.lines) {
      for (const SweepPoint& p : l.points) {
        if (!p.summary.mean) continue;
        studied.insert(p.x);
        xMin = std::min(xMin, p.x);
        xMax = std::max(xMax, p.x);
        double low = *p.summary.mean, high = *p.summary.mean;
        BandOf(p.summary, picture.interval, low, high);
        yMin = std::min(yMin, low);
        yMax = std::max(yMax, high);
      }
    }
  }
  const bool share = tables::IsShareOrLevel(request.stat);
  if (!(yMax >= yMin)) yMin = 0, yMax = 1;
  if (share) {
    yMin = std::min(yMin, 0.0);
    yMax = std::max(yMax, 1.0);
  }
  const double yStep = share && yMax - yMin <= 1.2 ? 0.2 : NiceStep(yMax - yMin, 5);
  Pad(yMin, yMax, 0.04);
  if (!(xMax >= xMin)) xMin = 0, xMax = 1;
  const double xStep = NiceStep(xMax - xMin, 5);
  Pad(xMin, xMax, 0.05);

  const QString bandName = picture.interval == Interval::StandardError ? "Mean \u00b1 1 standard error"
                                                                       : "95 % confidence interval of the mean";
  std::vector<LegendEntry> entries;
  for (const std::vector<std::string>& by : byValues) {
    entries.push_back(
        {colourOf(by), Qt::SolidLine, false,
         QString::fromStdString(byColumns.empty() ? "Mean over the replicates" : text.ValuesText(byColumns, by)),
         true});
  }
  entries.push_back({Qt::gray, Qt::SolidLine, true, bandName});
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
          mean->setPen(QPen(colour, 2 * style.unit));
          chart->addSeries(mean);
          markers->setColor(colour);
          markers->setBorderColor(colour);
          markers->setMarkerSize(7 * style.unit);
          chart->addSeries(markers);
        }
        QValueAxis* x = studied.size() <= kMostStudiedTicks ? StudiedAxis(xTitle, studied, xMin, xMax, style)
                                                            : StepAxis(xTitle, xMin, xMax, xStep, style);
        Attach(chart, x, StepAxis(yTitle, yMin, yMax, yStep, style));
        return chart;
      });
}

std::optional<std::string> PaintGroupLines(QPainter& painter, const std::vector<GroupSeries>& groups,
                                           const std::string& columnTitle, bool share, PictureSize size,
                                           const PictureText& text) {
  const Style style(size);
  // Panels by group, runs by colour.
  std::vector<int32_t> groupNumbers, runNumbers;
  double first = INFINITY, last = -INFINITY, low = INFINITY, high = -INFINITY;
  for (const GroupSeries& g : groups) {
    if (std::find(groupNumbers.begin(), groupNumbers.end(), g.group) == groupNumbers.end()) {
      groupNumbers.push_back(g.group);
    }
    if (std::find(runNumbers.begin(), runNumbers.end(), g.run) == runNumbers.end()) runNumbers.push_back(g.run);
    for (const SeriesPoint& p : g.series.Points()) {
      first = std::min(first, static_cast<double>(p.x));
      last = std::max(last, static_cast<double>(p.x));
      low = std::min(low, p.y);
      high = std::max(high, p.y);
    }
  }
  std::sort(groupNumbers.begin(), groupNumbers.end());
  if (!(last > first)) last = first + 1;
  if (!(high >= low)) low = 0, high = 1;
  if (share) low = std::min(low, 0.0), high = std::max(high, 1.0);
  const double yStep = share && high - low <= 1.2 ? 0.5 : NiceStep(high - low, 3);
  Pad(low, high, 0.04);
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
        QValueAxis* y = StepAxis({}, low, high, yStep, style);
        Attach(chart, x, y);
        return chart;
      },
      kSmallPanelLeast, kMostSmallPanels);
}

}  // namespace vantorel::pictures

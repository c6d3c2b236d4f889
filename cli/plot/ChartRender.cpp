/*
 * Draws run trajectories and sweep summaries as Qt charts and saves them as PNG or SVG. Both plot
 * functions first make sure a QApplication exists, then build series, attach axes and place the
 * charts in a graphics scene measured in the picture's pixels. The scene owns the charts, and each
 * chart owns its series and axes, so the plain `new` calls need no matching delete. Saving goes
 * through a temporary file, which leaves an earlier picture untouched if drawing fails.
 */
#include "ChartRender.h"

#include <unistd.h>

#include <QApplication>
#include <QAreaSeries>
#include <QChart>
#include <QGraphicsScene>
#include <QImage>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QScatterSeries>
#include <QSvgGenerator>
#include <QValueAxis>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace vantorel::cli {
namespace {

const QColor kAltruistBlue(0, 0, 255);
const QColor kSegmentationYellow(255, 255, 0);
const QColor kTaxGreen(0, 128, 0);

// The lower-case text after the last dot, or empty without a dot: out.v2.PNG gives png. The lambda
// takes unsigned char because tolower is undefined for negative values.
std::string Extension(const std::string& path) {
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos) return {};
  std::string ext = path.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext;
}

// Qt Charts needs an application object; off screen, so no display is needed.
void EnsureApplication() {
  if (QCoreApplication::instance() != nullptr) return;
  // A platform chosen by the user in the environment is kept. The variable has to be set before
  // the QApplication is constructed, which is when Qt reads it.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt's own notices (e.g. about the runtime directory) would only clutter the terminal;
  // every failure that matters is reported by this program itself.
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(message));
  });
  // QApplication keeps a reference to argc and uses argv for its whole life, so these are static
  // like the application itself and are declared before it.
  static int argc = 1;
  static char name[] = "vantorel-cli";
  static char* argv[] = {name, nullptr};
  static QApplication app(argc, argv);
}

// `y` must have at least as many values as `x`, whose size drives the loop. The points are handed
// over in one replace call rather than appended one at a time.
QLineSeries* Line(const std::vector<double>& x, const std::vector<double>& y, const QColor& colour,
                  Qt::PenStyle style, const QString& name) {
  auto* series = new QLineSeries;
  QList<QPointF> points;
  points.reserve(static_cast<qsizetype>(x.size()));
  for (size_t i = 0; i < x.size(); ++i) points.append(QPointF(x[i], y[i]));
  series->replace(points);
  series->setPen(QPen(colour, 2, style));
  series->setName(name);
  return series;
}

// Six ticks divide the range into five steps: 0 to 1 is labelled 0, 0.2, 0.4, 0.6, 0.8 and 1. With
// `nice`, Qt may change both the range and the tick count to reach round labels, so the limits
// passed in are then only a starting point.
QValueAxis* Axis(const QString& title, double low, double high, bool nice = false) {
  auto* axis = new QValueAxis;
  axis->setTitleText(title);
  axis->setRange(low, high);
  axis->setTickCount(6);
  if (nice) axis->applyNiceNumbers();
  axis->setLabelFormat("%g");
  return axis;
}

// Call this after all series have been added, because only those already in the chart are tied to
// the axes. Each axis has to belong to the chart before a series can be attached to it.
void Attach(QChart* chart, QValueAxis* x, QValueAxis* y) {
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
  for (QAbstractSeries* series : chart->series()) {
    series->attachAxis(x);
    series->attachAxis(y);
  }
}

QChart* NewChart(const QString& title) {
  auto* chart = new QChart;
  chart->setTitle(title);
  chart->setAnimationOptions(QChart::NoAnimation);
  chart->legend()->setAlignment(Qt::AlignBottom);
  chart->setBackgroundBrush(Qt::white);
  return chart;
}

// Colour tells the three quantities apart and the pen style tells the runs apart, so overlaid runs
// stay distinguishable. The prefix puts the run's number into the legend.
void AddRun(QChart* chart, const RunTrajectory& run, Qt::PenStyle style, const QString& prefix) {
  chart->addSeries(Line(run.generation, run.altruistShare, kAltruistBlue, style, prefix + "altruists"));
  chart->addSeries(Line(run.generation, run.meanSegLevel, kSegmentationYellow, style, prefix + "segmentation level"));
  chart->addSeries(Line(run.generation, run.meanTaxRate, kTaxGreen, style, prefix + "tax rate"));
}

// Renders the charts laid out in `scene` into a temporary file, then puts it in place.
std::string Save(QGraphicsScene& scene, PictureSize size, const std::string& path) {
  const std::string ext = Extension(path);
  // Kept beside the target so that the rename stays on one file system and replaces the old
  // picture in a single step. The process id keeps simultaneous runs from sharing a temporary
  // file.
  const std::string temporary = path + ".tmp-" + std::to_string(getpid());
  const QString target = QString::fromStdString(temporary);
  const QRectF area(0, 0, size.width, size.height);
  bool written = false;
  if (ext == "png") {
    QImage image(size.width, size.height, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
      // The inner block ends the painter before the image is saved.
      QPainter painter(&image);
      painter.setRenderHint(QPainter::Antialiasing);
      scene.render(&painter, area, area);
    }
    // The format is named because the temporary name has no .png ending to deduce it from.
    written = image.save(target, "PNG");
  } else {
    // Every extension other than png ends up here, so callers need to check HasPictureExtension
    // first.
    QSvgGenerator svg;
    svg.setFileName(target);
    svg.setSize(QSize(size.width, size.height));
    svg.setViewBox(area);
    QPainter painter;
    if (painter.begin(&svg)) {
      scene.render(&painter, area, area);
      written = painter.end();
    }
    // Painting can report success although no file was created, hence the look at the disk.
    written = written && access(temporary.c_str(), F_OK) == 0;
  }
  if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return "--output " + path + ": cannot be written";
  }
  return {};
}

}  // namespace

bool HasPictureExtension(const std::string& path) {
  const std::string ext = Extension(path);
  return ext == "png" || ext == "svg";
}

std::string PlotTrajectories(const std::vector<RunTrajectory>& runs, RunLayout layout, PictureSize size,
                             const std::string& path) {
  EnsureApplication();
  QGraphicsScene scene;
  const auto lastGeneration = [](const RunTrajectory& r) { return r.generation.empty() ? 0.0 : r.generation.back(); };
  // Starting at 1 keeps the axis from having zero width when the runs are empty or stop at
  // generation 0.
  double xMax = 1.0;
  for (const RunTrajectory& r : runs) xMax = std::max(xMax, lastGeneration(r));
  if (layout == RunLayout::Overlay || runs.size() == 1) {
    QChart* chart = NewChart(runs.size() == 1 ? QString("run %1").arg(runs[0].run) : QString("%1 runs").arg(runs.size()));
    const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine};
    // The styles repeat after four runs: the fifth is solid again, like the first.
    for (size_t i = 0; i < runs.size(); ++i) {
      AddRun(chart, runs[i], styles[i % 4], runs.size() == 1 ? QString() : QString("run %1: ").arg(runs[i].run));
    }
    Attach(chart, Axis("generation", 0, xMax, true), Axis("share / level", 0, 1));
    scene.addItem(chart);
    chart->setGeometry(0, 0, size.width, size.height);
  } else {
    // Panels share the height equally: with 700 pixels and two runs each gets 350, and the second
    // starts at y = 350. All use the same xMax, so generations line up from panel to panel.
    const double panelHeight = static_cast<double>(size.height) / static_cast<double>(runs.size());
    for (size_t i = 0; i < runs.size(); ++i) {
      QChart* chart = NewChart(QString("run %1").arg(runs[i].run));
      AddRun(chart, runs[i], Qt::SolidLine, QString());
      Attach(chart, Axis("generation", 0, xMax, true), Axis("share / level", 0, 1));
      // One legend, under the last panel, serves them all.
      if (i + 1 < runs.size()) chart->legend()->hide();
      scene.addItem(chart);
      chart->setGeometry(0, panelHeight * static_cast<double>(i), size.width, panelHeight);
    }
  }
  return Save(scene, size, path);
}

std::string PlotSweep(const std::vector<SummaryLine>& lines, const std::string& stat, const std::string& param,
                      const std::string& by, PictureSize size, const std::string& path) {
  EnsureApplication();
  QGraphicsScene scene;
  QChart* chart = NewChart(QString::fromStdString(stat + " by " + param + (by.empty() ? "" : " and " + by)));
  double xMin = 0, xMax = 1, yMin = 0, yMax = 1;
  bool first = true;
  const QList<QColor> palette = {QColor(0, 0, 255), QColor(220, 50, 32), QColor(0, 128, 0), QColor(230, 159, 0),
                                 QColor(120, 40, 160), QColor(0, 150, 170), QColor(90, 90, 90)};
  for (size_t i = 0; i < lines.size(); ++i) {
    const SummaryLine& line = lines[i];
    // Seven colours are available, so the eighth line takes the first one again.
    const QColor colour = palette[static_cast<qsizetype>(i) % palette.size()];
    auto* mean = new QLineSeries;
    auto* upper = new QLineSeries;
    auto* lower = new QLineSeries;
    auto* markers = new QScatterSeries;
    for (const SummaryPoint& p : line.points) {
      mean->append(p.x, p.mean);
      upper->append(p.x, p.mean + p.stdErr);
      lower->append(p.x, p.mean - p.stdErr);
      markers->append(p.x, p.mean);
      // The first point replaces the default limits of 0 and 1, which would otherwise stretch the
      // axes to include them. They remain only when there are no points at all.
      if (first) {
        xMin = xMax = p.x;
        yMin = p.mean - p.stdErr;
        yMax = p.mean + p.stdErr;
        first = false;
      }
      xMin = std::min(xMin, p.x);
      xMax = std::max(xMax, p.x);
      yMin = std::min(yMin, p.mean - p.stdErr);
      yMax = std::max(yMax, p.mean + p.stdErr);
    }
    const QString name = (line.by ? QString::fromStdString(by) + " = " + QString::number(*line.by)
                                  : QString::fromStdString(stat)) +
                         QString(" (mean \u00b1 1 s.e.)");
    auto* band = new QAreaSeries(upper, lower);
    upper->setParent(band);  // the band does not own the lines it spans
    lower->setParent(band);
    QColor fill = colour;
    fill.setAlpha(50);
    band->setBrush(fill);
    band->setPen(Qt::NoPen);
    // Series are added from back to front: the translucent band, then the mean line, then the
    // markers.
    chart->addSeries(band);
    mean->setPen(QPen(colour, 2));
    mean->setName(name);
    chart->addSeries(mean);
    markers->setColor(colour);
    markers->setBorderColor(colour);
    markers->setMarkerSize(7);
    chart->addSeries(markers);
    // Legend markers exist only once the series is in the chart. Hiding these two leaves a single
    // entry per line, that of the mean.
    chart->legend()->markers(band).first()->setVisible(false);
    chart->legend()->markers(markers).first()->setVisible(false);
  }
  // A single x or y value would give an axis of zero length, so it is widened by 1: 0.2 becomes
  // 0.2 to 1.2.
  if (xMax == xMin) xMax = xMin + 1;
  if (yMax == yMin) yMax = yMin + 1;
  // Five percent of the range is left free at both ends. Limits of 0.2 and 0.6 give a margin of
  // 0.02, hence 0.18 to 0.62 before rounding to nice numbers.
  const double margin = (yMax - yMin) * 0.05;
  Attach(chart, Axis(QString::fromStdString(param), xMin, xMax),
         Axis(QString::fromStdString(stat), yMin - margin, yMax + margin, true));
  scene.addItem(chart);
  chart->setGeometry(0, 0, size.width, size.height);
  return Save(scene, size, path);
}

}  // namespace vantorel::cli

#include "ChartExport.h"

#include <QDir>
#include <QPainter>
#include <QSaveFile>

#include "RunSeries.h"
#include "Vantorel2.h"

namespace vantorel::ui {

QImage ChartPicture() {
  QImage picture(Form2->size(), QImage::Format_RGB32);
  picture.fill(Form2->Color());
  QPainter painter(&picture);
  painter.drawImage(0, 0, Form2->ChartCanvas().Image());
  painter.end();
  return picture;
}

std::optional<QString> ReplaceFile(const QString& path, const std::function<bool(QIODevice&)>& write) {
  // QSaveFile writes to a temporary file in the same folder and renames it over `path`
  // on commit; left uncommitted it removes the temporary file.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return file.errorString();
  if (!write(file)) {
    return file.error() != QFileDevice::NoError ? file.errorString()
                                                : QStringLiteral("the file could not be written");
  }
  if (!file.commit()) return file.errorString();
  return std::nullopt;
}

namespace {

QString Failure(const QString& what, const QString& path, const QString& reason) {
  return QStringLiteral("%1 could not be saved to %2: %3.").arg(what, QDir::toNativeSeparators(path), reason);
}

}  // namespace

std::optional<QString> SaveChartImage(const QString& path) {
  const QImage picture = ChartPicture();
  const auto problem = ReplaceFile(path, [&picture](QIODevice& file) { return picture.save(&file, "PNG"); });
  if (problem) return Failure(QStringLiteral("The chart"), path, *problem);
  return std::nullopt;
}

std::optional<QString> ExportSeries(const RunSeries& series, const QString& path) {
  const std::string csv = PopulationCsv(series);
  const auto problem = ReplaceFile(path, [&csv](QIODevice& file) {
    return file.write(csv.data(), static_cast<qint64>(csv.size())) == static_cast<qint64>(csv.size());
  });
  if (problem) return Failure(QStringLiteral("The data of run %1").arg(series.run), path, *problem);
  return std::nullopt;
}

}  // namespace vantorel::ui

#include "ChartExport.h"

#include <QBuffer>
#include <QDir>
#include <QSaveFile>

#include "RunSeries.h"

namespace vantorel::ui {

std::optional<QString> ReplaceFile(const QString& path, QByteArrayView contents) {
  // QSaveFile writes to a temporary file in the same folder and renames it over `path`
  // on commit; left uncommitted it removes the temporary file. Its commit does not see a
  // write that fell short (a full disk, a size limit), so every write is checked here,
  // unbuffered: the write after a short one fails and says why.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return file.errorString();
  for (qsizetype done = 0; done < contents.size();) {
    const qint64 written = file.write(contents.data() + done, contents.size() - done);
    if (written < 0) return file.errorString();
    if (written == 0) return QStringLiteral("nothing more could be written");
    done += written;
  }
  if (!file.commit()) return file.errorString();
  return std::nullopt;
}

namespace {

QString Failure(const QString& what, const QString& path, const QString& reason) {
  return QStringLiteral("%1 could not be saved to %2: %3.").arg(what, QDir::toNativeSeparators(path), reason);
}

}  // namespace

std::optional<QString> SaveChartImage(const QImage& picture, const QString& path) {
  return SavePicture(picture, QStringLiteral("The chart"), path);
}

std::optional<QString> SavePicture(const QImage& picture, const QString& what, const QString& path) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!picture.save(&buffer, "PNG")) {
    return Failure(what, path, QStringLiteral("the picture could not be made into PNG"));
  }
  if (const auto problem = ReplaceFile(path, png)) return Failure(what, path, *problem);
  return std::nullopt;
}

std::optional<QString> ExportSeries(const RunSeries& series, const QString& path) {
  const std::string csv = PopulationCsv(series);
  if (const auto problem = ReplaceFile(path, csv)) {
    return Failure(QStringLiteral("The data of run %1").arg(series.run), path, *problem);
  }
  return std::nullopt;
}

}  // namespace vantorel::ui

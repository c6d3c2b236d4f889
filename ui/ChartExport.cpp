/*
 * Saves pictures and run series by building the complete contents in memory and then handing them
 * to ReplaceFile, which puts them on disk. An empty result means success. ReplaceFile's text is a
 * bare reason, which SavePicture and ExportSeries wrap into the full message to show.
 */
#include "ChartExport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

#include <string>
#include <string_view>

#include "StagedFiles.h"

#include "RunSeries.h"

namespace vantorel::ui {

std::optional<QString> ReplaceFile(const QString& path, QByteArrayView contents) {
  // The file chooser has already asked before replacing an existing file: the study's
  // writer replaces it, as told to.
  const std::string target = QFile::encodeName(path).toStdString();
  study::StagedFiles files;
  // Claim, stage and commit run in that order, and the first to fail stops the rest; the reason is
  // then read from the same object.
  if (files.Claim({}, {{"", target}}, true) &&
      files.Stage("", target, std::string_view(contents.data(), static_cast<size_t>(contents.size())),
                  study::Compression::None) &&
      files.Commit()) {
    return std::nullopt;
  }
  // The messages name the file; the window's message names it already.
  const std::string prefix = target + ": ";
  const std::string& error = files.error();
  // With the target /tmp/a.png the prefix has 12 characters, so "/tmp/a.png: disk full" becomes
  // "disk full". A message without the prefix is passed on whole.
  return QString::fromLocal8Bit(error.starts_with(prefix) ? error.substr(prefix.size()) : error);
}

namespace {

QString Failure(const QString& what, const QString& path, const QString& reason) {
  // One call fills all three places in a single pass, so a "%1" inside a path is left as it is.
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
  // Encoding goes to the buffer first, so a failure here returns before the file at the path is
  // touched.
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

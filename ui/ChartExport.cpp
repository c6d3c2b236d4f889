#include "ChartExport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "AtomicFile.h"
#include "OutputLock.h"
#include "OutputPaths.h"

#include "RunSeries.h"

namespace vantorel::ui {

std::optional<QString> ReplaceFile(const QString& path, QByteArrayView contents) {
  // The runner's writer: a folder is refused; a device or pipe is written into; a file is
  // locked against another writer (whatever name it is reached by) and written under an
  // unpredictable temporary name beside it, every write checked, then renamed over it.
  // The file chooser has already asked before replacing an existing file.
  const std::string target = QFile::encodeName(path).toStdString();
  const std::string_view bytes(contents.data(), static_cast<size_t>(contents.size()));
  const auto reason = [&](const std::string& error) {
    // The messages name the file; the window's message names it already.
    const std::string prefix = target + ": ";
    return QString::fromLocal8Bit(error.starts_with(prefix) ? error.substr(prefix.size()) : error);
  };
  if (auto problem = study::CheckOutputPaths({}, {{"", target}})) return reason(*problem);
  std::string error;
  if (study::IsStreamTarget(target)) {
    std::FILE* file = std::fopen(target.c_str(), "wb");
    const bool written = file != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const int code = errno;
    if (file == nullptr || std::fclose(file) != 0 || !written) return QString::fromLocal8Bit(std::strerror(code));
    return std::nullopt;
  }
  const auto lock = study::OutputLock::ForFile(target, target, error);
  if (!lock) return reason(error);
  if (!study::WriteFileAtomically(target, bytes, error)) return reason(error);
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

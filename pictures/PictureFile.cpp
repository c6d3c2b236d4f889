#include "PictureFile.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>
#include <algorithm>
#include <cstdio>

namespace vantorel::cli {
namespace {

std::string Extension(const std::string& path) {
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos) return {};
  std::string ext = path.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext;
}

}  // namespace

bool HasPictureExtension(const std::string& path) {
  const std::string ext = Extension(path);
  return ext == "png" || ext == "svg";
}

void EnsureApplication() {
  if (QCoreApplication::instance() != nullptr) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt's own notices (e.g. about the runtime directory) would only clutter the terminal;
  // every failure that matters is reported by this program itself.
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(message));
  });
  static int argc = 1;
  static char name[] = "vantorel-plot";
  static char* argv[] = {name, nullptr};
  static QApplication app(argc, argv);
}

std::optional<std::string> EncodePicture(const std::string& path, PictureSize size,
                                         const std::function<void(QPainter&)>& paint) {
  EnsureApplication();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (Extension(path) == "png") {
    QImage image(size.width, size.height, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      QPainter painter(&image);
      painter.setRenderHint(QPainter::Antialiasing);
      paint(painter);
    }
    if (!image.save(&buffer, "PNG")) return std::nullopt;
  } else {
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(QSize(size.width, size.height));
    svg.setViewBox(QRect(0, 0, size.width, size.height));
    QPainter painter;
    if (!painter.begin(&svg)) return std::nullopt;
    painter.fillRect(QRect(0, 0, size.width, size.height), Qt::white);
    paint(painter);
    if (!painter.end()) return std::nullopt;
  }
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

}  // namespace vantorel::cli

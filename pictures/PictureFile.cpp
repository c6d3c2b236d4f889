/*
 * Paints a picture through a callback and returns it encoded as bytes, in the format that the
 * path's extension names. EncodePicture first makes sure that a Qt application exists, then sets
 * up an image, a PDF page or an SVG document over one memory buffer, so the callback draws in the
 * same pixel coordinates for all three. The path only chooses the format: nothing is written to it
 * here.
 */
#include "PictureFile.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPainter>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vantorel::pictures {
namespace {

// Gives what follows the last dot in lower case, without the dot: "a.PNG" gives "png", and a path
// with no dot gives an empty string.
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
  return ext == "png" || ext == "svg" || ext == "pdf";
}

void EnsureApplication() {
  // An application made elsewhere is kept, since Qt allows only one at a time.
  if (QCoreApplication::instance() != nullptr) return;
  // The platform is read when the application is constructed, so this must come first; a platform
  // the user has set is left alone.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt's own notices (e.g. about the runtime directory) would only clutter the terminal;
  // every failure that matters is reported by this program itself.
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(message));
  });
  // QApplication keeps references to argc and argv, so both must live as long as it does.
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
  const std::string ext = Extension(path);
  if (ext == "png") {
    QImage image(size.width, size.height, QImage::Format_RGB32);
    image.fill(Qt::white);
    // PNG states its resolution in dots per metre: 96 dpi becomes 3780.
    const int dotsPerMetre = static_cast<int>(std::lround(size.dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    {
      // The inner block ends the painter before the image is saved.
      QPainter painter(&image);
      painter.setRenderHint(QPainter::Antialiasing);
      paint(painter);
    }
    if (!image.save(&buffer, "PNG")) return std::nullopt;
  } else if (ext == "pdf") {
    // One page of the picture's size on paper, without margins; the painter's unit is a
    // pixel at the picture's dpi, as on the PNG.
    QPdfWriter pdf(&buffer);
    pdf.setCreator("Vantorel");
    pdf.setResolution(static_cast<int>(std::lround(size.dpi)));
    // A point is 1/72 inch, so 1200 pixels at 96 dpi make a page 900 points wide.
    const QSizeF points(size.width * 72.0 / size.dpi, size.height * 72.0 / size.dpi);
    pdf.setPageLayout(QPageLayout(QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch),
                                  QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter painter;
    if (!painter.begin(&pdf)) return std::nullopt;
    painter.setRenderHint(QPainter::Antialiasing);
    // The page's size in device units can differ slightly from the picture's, as the resolution
    // and the page are rounded; scaling makes the callback's coordinates span the page exactly.
    painter.scale(pdf.width() / static_cast<double>(size.width), pdf.height() / static_cast<double>(size.height));
    painter.fillRect(QRect(0, 0, size.width, size.height), Qt::white);
    paint(painter);
    if (!painter.end()) return std::nullopt;
  } else {
    // Every extension other than png and pdf ends up here, so callers should ask
    // HasPictureExtension first.
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(QSize(size.width, size.height));
    svg.setViewBox(QRect(0, 0, size.width, size.height));
    svg.setResolution(static_cast<int>(std::lround(size.dpi)));
    QPainter painter;
    if (!painter.begin(&svg)) return std::nullopt;
    painter.fillRect(QRect(0, 0, size.width, size.height), Qt::white);
    paint(painter);
    // Ending the painter completes the document in the buffer, so it must happen before the bytes
    // are copied out.
    if (!painter.end()) return std::nullopt;
  }
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

}  // namespace vantorel::pictures

#pragma once
// A picture painted once and encoded in memory as PNG, SVG or PDF (by the output's
// extension), so that its bytes can be written and checked like any other output's.
#include <functional>
#include <optional>
#include <string>

class QPainter;

namespace vantorel::pictures {

// A picture's size in pixels, the pixels per inch that give it a size on paper, and the
// size of its text. Every length a picture's layout uses (margins, panels' least sizes,
// lines, markers) is a multiple of Unit(), so that a picture meant for print at 300 dpi
// looks as one on screen does at 96.
struct PictureSize {
  int width = 1200;
  int height = 700;
  double dpi = 96;
  double fontPoints = 9;
  // Sized on paper (--size): panels may be smaller for their text than on a screen.
  bool onPaper = false;

  // The text's size in pixels: 12 at 9 points and 96 dpi.
  double FontPixels() const { return fontPoints * dpi / 72; }
  // The layout's unit: 1 at 12 pixels of text.
  double Unit() const { return FontPixels() / 12; }
};

// True when `path` ends in .png, .svg or .pdf (any case).
bool HasPictureExtension(const std::string& path);

// Paints with `paint` on a white canvas of `size` and returns the encoded picture, or
// nothing if it could not be encoded. PNG and SVG state the size's resolution, so that
// both open at their size on paper; PDF pages are that size, drawn as vectors.
std::optional<std::string> EncodePicture(const std::string& path, PictureSize size,
                                         const std::function<void(QPainter&)>& paint);

// Qt needs an application object to draw text and charts; off screen, no display needed.
void EnsureApplication();

}  // namespace vantorel::pictures

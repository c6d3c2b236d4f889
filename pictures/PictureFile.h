#pragma once
// A picture painted once and encoded in memory as PNG or SVG (by the output's extension),
// so that its bytes can be written and checked like any other output's.
#include <functional>
#include <optional>
#include <string>

class QPainter;

namespace vantorel::cli {

struct PictureSize {
  int width = 1200;
  int height = 700;
};

// True when `path` ends in .png or .svg (any case).
bool HasPictureExtension(const std::string& path);

// Paints with `paint` on a white canvas of `size` and returns the encoded picture, or
// nothing if it could not be encoded.
std::optional<std::string> EncodePicture(const std::string& path, PictureSize size,
                                         const std::function<void(QPainter&)>& paint);

// Qt needs an application object to draw text and charts; off screen, no display needed.
void EnsureApplication();

}  // namespace vantorel::cli

// The canvas's raster conventions, which the chart's coordinates rely on.
#include <gtest/gtest.h>

#include <ostream>

#include <optional>
#include <set>
#include <utility>

#include "Canvas.h"

namespace vantorel::ui {
namespace {

using Pixels = std::set<std::pair<int, int>>;

// qRgb gives full alpha, so a pixel that was never drawn on, whose alpha is 0, matches neither
// colour.
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kWhite = qRgb(255, 255, 255);

// Collects the (x, y) of the pixels that equal the colour exactly, alpha included. The result is a
// set, so tests can list the expected pixels in any order.
Pixels PixelsOf(const QImage& image, QRgb color) {
  Pixels found;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) == color) found.insert({x, y});
    }
  }
  return found;
}

struct LineCase {
  const char* name;
  QPoint from;
  QPoint to;
  Pixels expected;
};
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class CanvasLineTest : public ::testing::TestWithParam<LineCase> {};

// From (3, 2) to (3, 5) the rows drawn are 2, 3 and 4. The pen still ends at (3, 5), so a next
// LineTo starts with the pixel this one left out.
TEST_P(CanvasLineTest, DrawsUpToButNotIncludingTheEndPoint) {
  const LineCase& c = GetParam();
  Canvas canvas(QSize(8, 8));
  canvas.SetPenColor(Qt::red);
  canvas.MoveTo(c.from.x(), c.from.y());
  canvas.LineTo(c.to.x(), c.to.y());
  EXPECT_EQ(PixelsOf(canvas.Image(), kRed), c.expected);
  // The pen position is not clipped: in the case that runs off the edge it is (10, 1) on a canvas
  // 8 pixels wide.
  EXPECT_EQ(canvas.PenPosition(), c.to);
}

// Direction matters: "Down" leaves out row 5 and "Up" leaves out row 2, although both join the
// same two points.
INSTANTIATE_TEST_SUITE_P(Lines, CanvasLineTest,
                         ::testing::Values(LineCase{"ZeroLength", {3, 3}, {3, 3}, {}},
                                           LineCase{"Down", {3, 2}, {3, 5}, {{3, 2}, {3, 3}, {3, 4}}},
                                           LineCase{"Up", {3, 5}, {3, 2}, {{3, 5}, {3, 4}, {3, 3}}},
                                           LineCase{"NextColumn", {1, 4}, {2, 4}, {{1, 4}}},
                                           LineCase{"Diagonal", {0, 0}, {3, 3}, {{0, 0}, {1, 1}, {2, 2}}},
                                           LineCase{"ClippedAtTheEdge", {6, 1}, {10, 1}, {{6, 1}, {7, 1}}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CanvasTest, RectangleIsOutlinedWithThePenAndFilledWhiteUpToItsFarCorner) {
  Canvas canvas(QSize(8, 8));
  canvas.SetPenColor(Qt::red);
  canvas.Rectangle(2, 1, 6, 5);
  // The corners (2, 1) and (6, 5) cover columns 2 to 5 and rows 1 to 4: 16 pixels, of which 12 are
  // outline and 4 are inside.
  const Pixels outline{{2, 1}, {3, 1}, {4, 1}, {5, 1}, {2, 4}, {3, 4}, {4, 4}, {5, 4}, {2, 2}, {2, 3}, {5, 2}, {5, 3}};
  const Pixels inside{{3, 2}, {4, 2}, {3, 3}, {4, 3}};
  EXPECT_EQ(PixelsOf(canvas.Image(), kRed), outline);
  EXPECT_EQ(PixelsOf(canvas.Image(), kWhite), inside);
}

TEST(CanvasTest, ReportsOnlyTheAreaWhosePixelsChanged) {
  Canvas canvas(QSize(20, 20));
  std::vector<QRect> changed;
  canvas.onChanged = [&changed](const QRect& area) { changed.push_back(area); };
  canvas.SetPenColor(Qt::blue);
  canvas.MoveTo(4, 2);
  canvas.LineTo(4, 9);
  canvas.MoveTo(4, 3);
  canvas.LineTo(4, 6);  // already blue: nothing to repaint
  // With a white pen the outline and the inside are alike, so the whole rectangle is one colour.
  canvas.SetPenColor(Qt::white);
  canvas.Rectangle(6, 0, 14, 20);
  canvas.Rectangle(6, 0, 14, 20);  // already white
  ASSERT_EQ(changed.size(), 2u);
  // The line covers rows 2 to 8 of column 4, one column by seven rows, as the end point (4, 9) is
  // not drawn.
  EXPECT_EQ(changed[0], QRect(4, 2, 1, 7));
  EXPECT_EQ(changed[1], QRect(6, 0, 8, 20));
}

// The second rectangle has the same corners and pen as the first, so a canvas that skipped it as
// already drawn would leave the blue line across it. The three pixels checked are on its outline,
// inside it and to its right, where the line must stay.
TEST(CanvasTest, ARectangleDrawnAgainIsRedrawnWhereSomethingWasDrawnOverIt) {
  Canvas canvas(QSize(10, 10));
  canvas.SetPenColor(Qt::red);
  canvas.Rectangle(2, 0, 6, 10);
  canvas.SetPenColor(Qt::blue);
  canvas.MoveTo(0, 5);
  canvas.LineTo(9, 5);  // across the rectangle
  canvas.SetPenColor(Qt::red);
  canvas.Rectangle(2, 0, 6, 10);
  EXPECT_EQ(canvas.Image().pixel(2, 5), kRed);
  EXPECT_EQ(canvas.Image().pixel(3, 5), kWhite);
  EXPECT_EQ(canvas.Image().pixel(7, 5), qRgb(0, 0, 255));
}

// A rectangle drawn again a few columns over, as the chart moves its band and bar: the
// canvas repaints only the columns that differ, so the result is checked against the
// pixels and the changed area that drawing it from scratch gives.
// A rectangle as the canvas is asked for it: columns x1 .. x2-1, rows y1 .. y2-1.
struct Box {
  int x1, y1, x2, y2;
};

struct MoveCase {
  const char* name;
  Box first;
  Box second;
  QRgb pen;
  int penWidth;
  bool crossedBetween;  // a line drawn over the first rectangle before the second
};
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class CanvasMoveTest : public ::testing::TestWithParam<MoveCase> {};

// What a rectangle leaves at (x, y), or nothing outside it.
std::optional<QRgb> RectanglePixel(const Box& r, QRgb pen, int t, int x, int y) {
  // An empty result means that the rectangle does not touch the pixel, which then keeps what it
  // had.
  if (x < r.x1 || x >= r.x2 || y < r.y1 || y >= r.y2) return std::nullopt;
  // A thick pen grows inwards: with t = 2 and columns 5 to 14, the outline takes columns 5, 6, 13
  // and 14.
  const bool outline = x < r.x1 + t || x >= r.x2 - t || y < r.y1 + t || y >= r.y2 - t;
  return outline ? pen : kWhite;
}

// Draws the first rectangle, optionally a line over it, then the second, and compares every pixel
// with a model worked out from RectanglePixel and the picture before the second drawing. For
// "BarOneColumnRight" the differences lie in columns 11, 13 and 14, so the one area reported must
// be columns 11 to 14 over all 12 rows. For the white band only column 10 is new.
TEST_P(CanvasMoveTest, GivesThePixelsAndTheChangedAreaOfAFreshDrawing) {
  const MoveCase& c = GetParam();
  Canvas canvas(QSize(24, 12));
  canvas.SetPenWidth(c.penWidth);
  canvas.SetPenColor(QColor::fromRgb(c.pen));
  const auto draw = [&canvas](const Box& r) { canvas.Rectangle(r.x1, r.y1, r.x2, r.y2); };
  draw(c.first);
  if (c.crossedBetween) {
    // The line uses its own pen, and the case's pen is set again afterwards because the second
    // rectangle is drawn with it.
    canvas.SetPenWidth(1);
    canvas.SetPenColor(Qt::blue);
    canvas.MoveTo(0, 5);
    canvas.LineTo(23, 5);
    canvas.SetPenWidth(c.penWidth);
    canvas.SetPenColor(QColor::fromRgb(c.pen));
  }
  // A deep copy, which the second drawing cannot alter.
  const QImage before = canvas.Image().copy();
  std::vector<QRect> changed;
  // Attached only now, so the areas recorded are those of the second rectangle alone.
  canvas.onChanged = [&changed](const QRect& area) { changed.push_back(area); };
  draw(c.second);

  QRect expectedChange;
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 24; ++x) {
      // Outside the second rectangle the old pixels stay, including the columns of the first one
      // that it no longer covers: moving does not erase.
      const QRgb expected = RectanglePixel(c.second, c.pen, c.penWidth, x, y).value_or(before.pixel(x, y));
      ASSERT_EQ(canvas.Image().pixel(x, y), expected) << x << ", " << y;
      // Uniting with an empty rectangle gives the other one, so this grows into the smallest
      // rectangle around all differing pixels.
      if (expected != before.pixel(x, y)) expectedChange |= QRect(x, y, 1, 1);
    }
  }
  // One call with the whole area is expected, not one for each strip repainted, and no call if
  // nothing differs.
  EXPECT_EQ(changed, expectedChange.isEmpty() ? std::vector<QRect>{} : std::vector<QRect>{expectedChange});
}

// The cases vary the overlap: "PastItsWidth" shares no column with the first rectangle,
// "OtherRows" changes the height as well, and "OverTheRightEdge" ends at column 24, one beyond the
// canvas, so its right outline is not visible.
INSTANTIATE_TEST_SUITE_P(
    Moves, CanvasMoveTest,
    ::testing::Values(MoveCase{"BarOneColumnRight", {10, 0, 14, 12}, {11, 0, 15, 12}, kRed, 1, false},
                      MoveCase{"BandOneColumnRight", {2, 0, 10, 12}, {3, 0, 11, 12}, kWhite, 1, false},
                      MoveCase{"TwoColumnsLeft", {8, 1, 16, 11}, {6, 1, 14, 11}, kRed, 1, false},
                      MoveCase{"ThickPen", {4, 0, 14, 12}, {5, 0, 15, 12}, kRed, 2, false},
                      MoveCase{"PastItsWidth", {2, 0, 6, 12}, {9, 0, 13, 12}, kRed, 1, false},
                      MoveCase{"OtherRows", {10, 0, 14, 12}, {11, 2, 15, 10}, kRed, 1, false},
                      MoveCase{"CrossedInBetween", {10, 0, 14, 12}, {11, 0, 15, 12}, kRed, 1, true},
                      MoveCase{"OverTheRightEdge", {19, 0, 23, 12}, {21, 0, 25, 12}, kRed, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CanvasTest, GrowingKeepsThePictureAndNeverShrinks) {
  Canvas canvas(QSize(10, 10));
  canvas.SetPenColor(Qt::red);
  canvas.Rectangle(7, 7, 9, 9);
  // Width and height are treated separately: 5 is less than the present 10 and is ignored, while
  // 30 takes effect.
  canvas.GrowTo(QSize(5, 30));
  EXPECT_EQ(canvas.Image().size(), QSize(10, 30));
  EXPECT_EQ(canvas.Image().pixel(8, 8), kRed);
  EXPECT_EQ(qAlpha(canvas.Image().pixel(5, 25)), 0) << "new area is not drawn on";
}

TEST(CanvasTest, ACopyOfThePictureIsNotChangedByLaterDrawing) {
  Canvas canvas(QSize(10, 10));
  canvas.SetPenColor(Qt::red);
  canvas.Rectangle(0, 0, 2, 2);
  // QImage shares its pixels between copies until one is written to, so later drawing has to
  // detach from this copy first. Pixel (5, 5) tells: red on the canvas, still transparent in the
  // copy.
  const QImage copy = canvas.Image();
  canvas.Rectangle(5, 5, 7, 7);
  EXPECT_EQ(canvas.Image().pixel(5, 5), kRed);
  EXPECT_EQ(qAlpha(copy.pixel(5, 5)), 0);
  EXPECT_EQ(copy.pixel(0, 0), kRed);
}

}  // namespace
}  // namespace vantorel::ui

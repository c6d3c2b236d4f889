// What the chart draws for a generation, and what the chart window then shows.
#include <gtest/gtest.h>

#include <ostream>

#include <QCheckBox>
#include <QImage>
#include <QPixmap>
#include <QPushButton>

#include "ChartWindow.h"
#include "ControlPanel.h"
#include "PanelFixture.h"

namespace vantorel::ui::testing {
namespace {

using Ops = std::vector<CanvasOp>;

// Small hand-made worlds with known averages are plotted, and the result is checked at two levels:
// the exact list of canvas operations recorded for each generation, and the pixels of the grabbed
// window. Expected lists are joined from strokes followed by the white band and red bar, so the
// order of drawing counts as well as the shapes. The coordinates hold for a 782 × 211 chart
// window, which is why the fixture presses Ready and checks the size before anything is plotted.
// The heights used agree with trunc((105 − 100 × value) × 211/121), for example 55 × 211/121 =
// 95.9, so 95 for a value of 0.5.
const QColor kBlue(0, 0, 255);
const QColor kYellow(255, 255, 0);
const QColor kGreen(0, 128, 0);
const QColor kWhite(255, 255, 255);
const QColor kRed(255, 0, 0);

struct GroupState {
  int32_t size;
  // The chart's mean weights this by group size. For groups of 10 and 30 with shares 0.5 and 0.1
  // it is (5 + 3) / 40 = 0.2, where a plain mean would give 0.3.
  double altruistShare;
  // Levels and rates are averaged over groups without weights: 0.2 and 0.6 give 0.4 even for
  // groups of 10 and 30, where weighting by size would give 0.5.
  double segLevel;
  double taxRate;
};

World MakeWorld(std::initializer_list<GroupState> groups) {
  World world;
  for (const GroupState& s : groups) {
    // The size before the push serves as the group's number, so numbers run from 0 and match
    // positions in the world.
    Group g(static_cast<int32_t>(world.size()), s.size);
    g.altruistShare = s.altruistShare;
    Level(g, Institution::Segmentation) = s.segLevel;
    Level(g, Institution::Tax) = s.taxRate;
    world.push_back(g);
  }
  return world;
}

// 40 agents: altruist share 0.2, mean segmentation level 0.4, mean tax rate 0.3. On a
// window 211 high (unit 211/121) they lie at y = 148, 113 and 130.
World ShareOfAFifth() { return MakeWorld({{10, 0.5, 0.2, 0.1}, {30, 0.1, 0.6, 0.5}}); }

// The same 40 agents with altruist share 0.5 (y = 95) and segmentation level `seg`.
World ShareOfAHalf(double seg = 0.0) { return MakeWorld({{20, 0.5, seg, 0.0}, {20, 0.5, seg, 0.0}}); }

Ops Segment(QColor color, int x1, int y1, int x2, int y2) {
  return {CanvasOp::PenColor(color), CanvasOp::PenWidth(1), CanvasOp::MoveTo(x1, y1), CanvasOp::LineTo(x2, y2)};
}

// Right edges are exclusive. For x = 78 the band covers columns 80 to 87 and the bar columns 88 to
// 91, as the picture test below checks.
Ops BandAndBar(int x, int height) {
  return {CanvasOp::PenColor(kWhite), CanvasOp::Rectangle(x + 2, 0, x + 10, height), CanvasOp::PenColor(kRed),
          CanvasOp::Rectangle(x + 10, 0, x + 14, height)};
}

Ops Join(std::initializer_list<Ops> parts) {
  Ops all;
  for (const Ops& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

class ChartTest : public PanelTest {
 protected:
  // Ready places the chart window under the panel: 782 × 211, like the panel.
  void SetUp() override {
    PanelTest::SetUp();
    Click(Panel().readyButton);
    ASSERT_EQ(Chart().size(), QSize(782, 211));
  }
  static void Tick(bool seg, bool tax) {
    Panel().segregationBox->setChecked(seg);
    Panel().taxBox->setChecked(tax);
  }
  // The switches are read from the panel at each call, so a Tick between two calls takes effect
  // from the next generation plotted.
  void Plot(const World& world, int32_t generation) {
    Chart().Plot(world, 2, generation, 40, Panel().InstitutionSwitches());
  }
};

struct FirstGenerationCase {
  const char* name;
  bool seg;
  bool tax;
  Ops expected;
};
void PrintTo(const FirstGenerationCase& c, std::ostream* os) { *os << c.name; }

class FirstGenerationTest : public ChartTest, public ::testing::WithParamInterface<FirstGenerationCase> {};

// With no earlier generation to start from, each stroke begins and ends at the same point. The
// blue altruist series has no box and is expected in each case.
TEST_P(FirstGenerationTest, DrawsZeroLengthSegmentsOfTheTickedSeriesThenBandAndBar) {
  Tick(GetParam().seg, GetParam().tax);
  Plot(ShareOfAFifth(), 0);
  ASSERT_EQ(chart.generations.size(), 1u);
  EXPECT_EQ(chart.generations[0], GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Chart, FirstGenerationTest,
    ::testing::Values(FirstGenerationCase{"BothTicked", true, true,
                                          Join({Segment(kBlue, 0, 148, 0, 148), Segment(kYellow, 0, 113, 0, 113),
                                                Segment(kGreen, 0, 130, 0, 130), BandAndBar(0, 211)})},
                      FirstGenerationCase{
                          "OnlyTax", false, true,
                          Join({Segment(kBlue, 0, 148, 0, 148), Segment(kGreen, 0, 130, 0, 130), BandAndBar(0, 211)})},
                      FirstGenerationCase{"BothUnticked", false, false,
                                          Join({Segment(kBlue, 0, 148, 0, 148), BandAndBar(0, 211)})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChartTest, TheTraceWrapsToTheLeftEdgeEveryTenThousandGenerations) {
  const World before = ShareOfAFifth();
  for (int32_t g = 0; g < 10000; ++g) Plot(before, g);
  // The stroke must start at x = 0 and not at 781, or a line would run back across the whole
  // picture.
  Plot(ShareOfAHalf(), 10000);
  ASSERT_EQ(chart.generations.size(), 10001u);
  // 782 × 0.0001 per generation: generation 9999 lies in the last column.
  EXPECT_EQ(chart.generations[9999], Join({Segment(kBlue, 781, 148, 781, 148), BandAndBar(781, 211)}));
  // Generation 10000 starts again at 0 with a stroke from the previous height.
  EXPECT_EQ(chart.generations[10000], Join({Segment(kBlue, 0, 148, 0, 95), BandAndBar(0, 211)}));
}

// The heights of an unticked series must still be remembered. The yellow stroke of generation 3
// starts at 78, the undrawn value of generation 2, and not at 113, the value of generation 0.
TEST_F(ChartTest, ASeriesTickedAgainContinuesFromItsPreviousValue) {
  Tick(false, false);
  Plot(ShareOfAHalf(0.4), 0);
  Plot(ShareOfAHalf(0.5), 1);
  Plot(ShareOfAHalf(0.6), 2);  // segmentation 0.6 lies at y = 78
  Tick(true, false);
  Plot(ShareOfAHalf(0.7), 3);  // and 0.7 at y = 61
  ASSERT_EQ(chart.generations.size(), 4u);
  EXPECT_EQ(chart.generations[3],
            Join({Segment(kBlue, 0, 95, 0, 95), Segment(kYellow, 0, 78, 0, 61), BandAndBar(0, 211)}));
}

QImage Shown() { return Chart().grab().toImage(); }

TEST_F(ChartTest, ReadyPlacesTheWindowUnderThePanelAndASecondReadyKeepsThePicture) {
  // The chart window's top edge meets the panel's bottom edge.
  const auto placedUnderThePanel = [] {
    // QRect's bottomLeft() lies in the last row inside the rectangle, so the row that touches the
    // panel from below is one further down.
    return Chart().frameGeometry().topLeft() == Panel().frameGeometry().bottomLeft() + QPoint(0, 1);
  };
  EXPECT_TRUE(Chart().isVisible());
  EXPECT_TRUE(placedUnderThePanel());
  EXPECT_EQ(Chart().windowTitle().toStdString(), kChartCaption);
  Plot(ShareOfAHalf(), 0);
  Plot(ShareOfAHalf(), 200);  // x = 0.0782: a stroke in column 0 from y = 95 to 95
  // The position advances by one step per plotted generation, whatever its number: the third call
  // is at 2 × 0.0782 = 0.1564, still column 0. Its stroke runs from y = 95 to 148 and so covers
  // row 120, which is checked below.
  Plot(ShareOfAFifth(), 201);
  const QRgb blue = kBlue.rgb();
  ASSERT_EQ(Shown().pixel(0, 120), blue);
  // Moved away so that the second Ready has a position to restore.
  Chart().move(300, 300);
  Click(Panel().readyButton);
  EXPECT_TRUE(placedUnderThePanel());
  EXPECT_EQ(Shown().pixel(0, 120), blue);
}

TEST_F(ChartTest, TheWindowShowsTheTraceTheBandAndTheBarAndKeepsThemWhenRepainted) {
  Tick(false, false);
  const World half = ShareOfAHalf();
  for (int32_t g = 0; g < 1000; ++g) Plot(half, g);  // x = trunc(999 × 0.0782) = 78
  const QRgb blue = kBlue.rgb(), white = kWhite.rgb(), red = kRed.rgb();

  const auto checkPicture = [&](const QImage& image) {
    EXPECT_EQ(image.pixel(0, 95), blue);
    EXPECT_EQ(image.pixel(77, 95), blue);
    // The rows just above and below the trace are white, so the line is one pixel thick.
    EXPECT_EQ(image.pixel(40, 94), white);
    EXPECT_EQ(image.pixel(40, 96), white);
    for (int x = 80; x < 88; ++x) EXPECT_EQ(image.pixel(x, 100), white) << "band column " << x;
    for (int y : {0, 100, 210}) {
      EXPECT_EQ(image.pixel(88, y), red) << "bar row " << y;
      EXPECT_EQ(image.pixel(91, y), red) << "bar row " << y;
    }
    EXPECT_EQ(image.pixel(89, 0), red);
    // The bar is a red outline around a white inside: column 89 is red in the top row but white
    // here.
    EXPECT_EQ(image.pixel(89, 100), white);
    EXPECT_EQ(image.pixel(92, 100), white);
    EXPECT_EQ(image.pixel(700, 95), white) << "the window's background";
  };
  {
    SCOPED_TRACE("as drawn");
    checkPicture(Shown());
  }
  Chart().hide();
  // Row 210 of the bar lies outside a window 100 high. It can reappear only if the picture is kept
  // apart from the window's current size.
  Chart().resize(300, 100);
  Chart().resize(782, 211);
  Chart().show();
  {
    SCOPED_TRACE("after being hidden and resized");
    checkPicture(Shown());
  }
}

// The chart window's size is its own: a panel of another height (a further institution's
// row makes it taller) leaves it as it is, right under the panel's bottom edge.
class ChartPlacementTest : public PanelTest, public ::testing::WithParamInterface<int> {};

TEST_P(ChartPlacementTest, ReadyGivesTheWindowItsOwnSizeRightUnderThePanel) {
  // The height changes before Ready is pressed, so the placement has to follow the panel's present
  // bottom edge, while the chart's size must not follow the panel's.
  Panel().resize(Panel().width(), GetParam());
  Click(Panel().readyButton);
  EXPECT_EQ(Chart().size(), QSize(782, 211));
  EXPECT_EQ(Chart().frameGeometry().topLeft(), Panel().frameGeometry().bottomLeft() + QPoint(0, 1));
}

// 211 is the chart's own height; the others make the panel taller or shorter than the chart, so
// copying the panel's height would fail.
INSTANTIATE_TEST_SUITE_P(Chart, ChartPlacementTest, ::testing::Values(211, 243, 300, 150),
                         [](const auto& info) { return "PanelHeight" + std::to_string(info.param); });

}  // namespace
}  // namespace vantorel::ui::testing

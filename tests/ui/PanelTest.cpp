// The control panel: its buttons' states, its checks, its lists and its progress display.
#include <gtest/gtest.h>

#include <ostream>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <array>
#include <optional>

#include "Application.h"
#include "ChartWindow.h"
#include "ControlPanel.h"
#include "PanelFixture.h"
#include "PanelLists.h"
#include "PanelReader.h"
#include "ProgressBar.h"
#include "RunControl.h"

namespace vantorel::ui::testing {
namespace {

// The lookup goes by object name, so a list's `name` has to equal the objectName of its box on the
// panel. With no match findChild returns null, and the callers use the result unchecked.
QComboBox* List(const PanelList& list) { return Panel().findChild<QComboBox*>(QString::fromLatin1(list.name)); }

// ---------------------------------------------------------------------------------------
// The four run buttons and the two flags, event by event.

enum class Expect { On, Off, Same };
constexpr Expect On = Expect::On, Off = Expect::Off, Same = Expect::Same;

// The order is that of `runButtons` in the event table, since the test pairs the two by index. The
// buttons are fetched anew at each call because the panel lives no longer than one test.
std::array<QPushButton*, 4> RunButtons() {
  return {Panel().runButton, Panel().stopButton, Panel().slowMotionButton, Panel().normalSpeedButton};
}

struct ButtonEvent {
  const char* name;
  // A function rather than a pointer to the button: the table is built when the tests are
  // registered, before a test's set-up has made the panel.
  QPushButton* (*button)();          // the button pressed
  std::array<Expect, 4> runButtons;  // Run Simulation, Stop Running, Slow Motion, Normal Speed
  Expect stop;                       // stopRequested: On = set, Off = cleared
  Expect slow;                       // slowMotion
  // A run takes place inside the click that starts it, so looking after the click shows the state
  // at the run's end. The state in between has to be caught from a callback.
  bool duringRun = false;            // look while the run is in progress, not after it returned
};
void PrintTo(const ButtonEvent& c, std::ostream* os) { *os << c.name; }

// Every event is tried from two starting points: all four buttons enabled and both flags
// set, and all four disabled but the pressed one and both flags cleared; so that
// "unchanged" is seen to hold either way.
struct Start {
  bool buttons;
  bool flags;
};
void PrintTo(const Start& s, std::ostream* os) { *os << (s.buttons ? "all on, flags set" : "all off, flags cleared"); }

// Combine pairs each of the seven events with both starting points, which makes fourteen tests.
class ButtonStateTest : public PanelTest, public ::testing::WithParamInterface<std::tuple<ButtonEvent, Start>> {};

TEST_P(ButtonStateTest, EachEventSetsTheRunButtonsAndFlagsOfTheTable) {
  const auto& [event, start] = GetParam();
  // Two generations leave one still to come when the first has been drawn, so a look at that
  // moment falls inside the run.
  SetRounds(2);
  Click(Panel().defaultValuesButton);  // a run has its lists picked
  QPushButton* pressed = event.button();
  // The pressed button stays enabled in both starting points because a disabled button ignores
  // clicks. Ready and Close All are not among the four, so their second starting point has all
  // four disabled.
  for (QPushButton* b : RunButtons()) b->setEnabled(start.buttons || b == pressed);
  Control().stopRequested = start.flags;
  Control().slowMotion = start.flags;
  // Taken after the buttons are set, since the pressed one may differ from `start.buttons`. Stop
  // Running from "all off" begins as {false, true, false, false}; its row {On, Same, On, Same}
  // then expects {true, true, true, false}.
  std::array<bool, 4> before{};
  for (int i = 0; i < 4; ++i) before[i] = RunButtons()[i]->isEnabled();

  std::array<bool, 4> seen{};
  bool seenStop = false, seenSlow = false;
  const auto look = [&] {
    for (int i = 0; i < 4; ++i) seen[i] = RunButtons()[i]->isEnabled();
    seenStop = Control().stopRequested;
    seenSlow = Control().slowMotion;
  };
  // The callback has to be in place before the click, which returns when the run is over. It looks
  // once, after the first generation's drawing, so that later generations do not overwrite what
  // was seen.
  if (event.duringRun)
    chart.afterGeneration = [&](int drawn) {
      if (drawn == 1) look();
    };
  Click(pressed);
  if (!event.duringRun) look();

  for (int i = 0; i < 4; ++i) {
    const bool expected = event.runButtons[i] == Same ? before[i] : event.runButtons[i] == On;
    EXPECT_EQ(seen[i], expected) << RunButtons()[i]->text().toStdString();
  }
  // The flags need no copy like `before`: both were set to `start.flags` without exception, so
  // that value is what "unchanged" means here.
  EXPECT_EQ(seenStop, event.stop == Same ? start.flags : event.stop == On) << "stopRequested";
  EXPECT_EQ(seenSlow, event.slow == Same ? start.flags : event.slow == On) << "slowMotion";
}

// Run Simulation has two rows because its own button is disabled while the run lasts and enabled
// again when it returns.
INSTANTIATE_TEST_SUITE_P(
    Panel, ButtonStateTest,
    ::testing::Combine(
        ::testing::Values(
            ButtonEvent{"Ready", [] { return Panel().readyButton; }, {On, On, On, On}, Same, Same},
            ButtonEvent{
                "RunSimulationPressed", [] { return Panel().runButton; }, {Off, Same, Same, Off}, Off, Off, true},
            ButtonEvent{"RunSimulationReturns", [] { return Panel().runButton; }, {On, Same, Same, Off}, Off, Off},
            ButtonEvent{"StopRunning", [] { return Panel().stopButton; }, {On, Same, On, Same}, On, Same},
            ButtonEvent{"SlowMotion", [] { return Panel().slowMotionButton; }, {Same, Same, Off, On}, Same, On},
            ButtonEvent{"NormalSpeed", [] { return Panel().normalSpeedButton; }, {Same, Same, On, Off}, Same, Off},
            ButtonEvent{"CloseAll", [] { return Panel().closeAllButton; }, {Same, Same, Same, Same}, On, Same}),
        ::testing::Values(Start{true, true}, Start{false, false})),
    [](const auto& info) {
      // Test names must be unique and made of letters, digits and underscores, so the starting
      // point becomes a suffix, as in StopRunning_FromAllOff.
      return std::string(std::get<0>(info.param).name) +
             (std::get<1>(info.param).buttons ? "_FromAllOn" : "_FromAllOff");
    });

TEST_F(PanelTest, StartsWithOnlyThePanelShownAndTheRunButtonsDisabled) {
  for (QPushButton* b : RunButtons()) EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
  EXPECT_TRUE(Panel().closeAllButton->isEnabled());
  EXPECT_TRUE(Panel().readyButton->isEnabled());
  EXPECT_TRUE(Panel().defaultValuesButton->isEnabled());
  EXPECT_FALSE(Chart().isVisible());
  // findChildren searches all levels and also returns the line edits inside the editable lists.
  // Those have the list as parent, so the parent test leaves the fields placed directly on the
  // panel.
  for (QLineEdit* edit : Panel().findChildren<QLineEdit*>()) {
    if (edit->parent() == &Panel()) {
      EXPECT_FALSE(edit->isEnabled()) << edit->objectName().toStdString();
    }
  }
  for (const PanelList* list : kListsInCheckOrder) {
    // An editable list can show text that is not one of its items, so the index and the text are
    // checked separately: nothing is picked although "choose" is displayed.
    EXPECT_EQ(List(*list)->currentIndex(), -1) << list->name;
    EXPECT_EQ(List(*list)->currentText(), QStringLiteral("choose")) << list->name;
  }
}

TEST_F(PanelTest, CloseAllHidesTheChartWindow) {
  Click(Panel().readyButton);
  // Without this check the test would also pass if Ready had never shown the chart.
  ASSERT_TRUE(Chart().isVisible());
  Click(Panel().closeAllButton);
  EXPECT_FALSE(Chart().isVisible());
  EXPECT_TRUE(Control().stopRequested);
}

// ---------------------------------------------------------------------------------------
// The checks of the lists at the start of a run.

class FailedCheckTest : public PanelTest, public ::testing::WithParamInterface<const PanelList*> {};

TEST_P(FailedCheckTest, NamesTheFirstListWithNothingPickedAndGivesItTheFocus) {
  const PanelList& missing = *GetParam();
  SetRounds(3);
  Click(Panel().defaultValuesButton);
  // Unpicking one list after the defaults leaves it as the single gap, so the message and the
  // focus can come from no other list.
  List(missing)->setCurrentIndex(-1);
  // Ready enables Run Simulation, which is disabled at start-up; without it the next click would
  // do nothing and no check would be made.
  Click(Panel().readyButton);
  Click(Panel().runButton);

  ASSERT_EQ(presenter.messages.size(), 1u);
  EXPECT_EQ(presenter.messages[0], QString::fromLatin1(missing.message));
  // focusWidget() gives the panel's focus child even when the panel is not the active window, so
  // the check does not depend on window activation.
  EXPECT_EQ(Panel().focusWidget(), List(missing));
  EXPECT_TRUE(chart.generations.empty()) << "no run";
  // The progress display keeps its state.
  for (QLabel* label :
       {Panel().scaleQuarterLabel, Panel().scaleHalfLabel, Panel().scaleThreeQuartersLabel, Panel().scaleEndLabel}) {
    EXPECT_TRUE(label->isHidden()) << label->objectName().toStdString();
  }
  EXPECT_EQ(Panel().scaleQuarterLabel->text(), QStringLiteral("2500"));
  EXPECT_EQ(Panel().scaleEndLabel->text(), QStringLiteral("10,000"));
  // A run of the 3 generations set above would have made the maximum 3, so 100 shows that the
  // check came before the progress display was touched.
  EXPECT_EQ(Panel().progressBar->Maximum(), 100);
  // The press ends as a finished run would.
  EXPECT_TRUE(Panel().runButton->isEnabled());
  // Ready had enabled this button, so finding it disabled shows that the failed press still
  // changed the buttons.
  EXPECT_FALSE(Panel().normalSpeedButton->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Panel, FailedCheckTest, ::testing::ValuesIn(kListsInCheckOrder),
                         [](const auto& info) { return std::string(info.param->name); });

// All the lists are unpicked here, yet one message is expected: checking stops at the first gap
// instead of reporting them one after another.
TEST_F(PanelTest, WithNoListPickedOnlyThePopulationIsAskedFor) {
  Click(Panel().readyButton);
  Click(Panel().runButton);
  ASSERT_EQ(presenter.messages.size(), 1u);
  EXPECT_EQ(presenter.messages[0], QStringLiteral("Choose the value for the size of population!!"));
  EXPECT_EQ(Panel().focusWidget(), Panel().agentCountList);
}

// ---------------------------------------------------------------------------------------
// The lists' defaults and values.

TEST_F(PanelTest, DefaultValuesPicksTheStarredItemOfEveryList) {
  // Ticked beforehand because the box starts unticked; a button that reset it would otherwise go
  // unnoticed. The tick also appears below as the Segmentation starting switch.
  Panel().segregationBox->setChecked(true);
  Click(Panel().defaultValuesButton);
  for (const PanelList* list : kListsInCheckOrder) {
    // The index comes from the list's table and the star from the item's text, so checking both
    // catches a default moved in one place but not the other.
    EXPECT_EQ(List(*list)->currentIndex(), list->defaultIndex) << list->name;
    EXPECT_TRUE(List(*list)->currentText().endsWith(QLatin1Char('*'))) << list->name;
  }
  EXPECT_TRUE(Panel().segregationBox->isChecked()) << "nothing else changes";

  const std::optional<RunParameters> p = ReadPanel(Panel(), presenter);
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(p->groupCount, 20);
  EXPECT_EQ(p->agentCount, 400);
  EXPECT_EQ(p->generations, 50000);
  EXPECT_EQ(p->mutationRate, 0.001);
  EXPECT_EQ(p->benefit, 2.0);
  EXPECT_EQ(p->cost, 1.0);
  EXPECT_EQ(p->initialAltruistShare, 0.0);
  EXPECT_EQ(p->migrationRate, 0.2);
  EXPECT_EQ(p->omega, 1.0);
  EXPECT_EQ(p->warProbability, 0.25);
  EXPECT_EQ(p->institutionCosts[Index(Institution::Segmentation)], 0.5);
  EXPECT_EQ(p->institutionCosts[Index(Institution::Tax)], 0.5);
  EXPECT_EQ(p->baseline, 10.0);
  EXPECT_TRUE(p->startingSwitches[Institution::Segmentation]);
  EXPECT_FALSE(p->startingSwitches[Institution::Tax]);
}

struct IndexCase {
  const PanelList* list;
  int index;
  // The lambdas in the table capture nothing, which lets them convert to this plain function
  // pointer. The population size is an integer and is compared on its own path.
  double (*field)(const RunParameters&);  // null: the population size
  double expected;
};
void PrintTo(const IndexCase& c, std::ostream* os) { *os << c.list->name << "[" << c.index << "]"; }

class ListValueTest : public PanelTest, public ::testing::WithParamInterface<IndexCase> {};

TEST_P(ListValueTest, TheValueFollowsFromTheIndexOfThePickedItem) {
  const IndexCase& c = GetParam();
  // The other lists need a pick too, or ReadPanel would find a gap before giving any value.
  Click(Panel().defaultValuesButton);
  List(*c.list)->setCurrentIndex(c.index);
  const std::optional<RunParameters> p = ReadPanel(Panel(), presenter);
  ASSERT_TRUE(p.has_value());
  if (c.field == nullptr) {
    EXPECT_EQ(p->agentCount, static_cast<int32_t>(c.expected));
  } else {
    // A value computed from an index can differ from the literal in its last bits; this comparison
    // allows for that rounding.
    EXPECT_DOUBLE_EQ(c.field(*p), c.expected);
  }
}

// The population rows fit steps of 40 from 140 with the default 400 inserted at index 7. Index 6
// gives 140 + 6 * 40 = 380; after the insertion the step count is one less than the index, so 8
// gives 140 + 7 * 40 = 420 and 22 gives 140 + 21 * 40 = 980. The nonzero mutation rates fit ten to
// the minus index: 5 gives 0.00001.
INSTANTIATE_TEST_SUITE_P(
    Panel, ListValueTest,
    ::testing::Values(
        IndexCase{&kNumAgentList, 0, nullptr, 140}, IndexCase{&kNumAgentList, 6, nullptr, 380},
        IndexCase{&kNumAgentList, 7, nullptr, 400}, IndexCase{&kNumAgentList, 8, nullptr, 420},
        IndexCase{&kNumAgentList, 22, nullptr, 980},
        IndexCase{&kMuList, 0, [](const RunParameters& p) { return p.mutationRate; }, 0.0},
        IndexCase{&kMuList, 1, [](const RunParameters& p) { return p.mutationRate; }, 0.1},
        IndexCase{&kMuList, 5, [](const RunParameters& p) { return p.mutationRate; }, 0.00001},
        IndexCase{&kMigList, 6, [](const RunParameters& p) { return p.migrationRate; }, 0.3},
        IndexCase{&kSeedList, 3, [](const RunParameters& p) { return p.initialAltruistShare; }, 0.75},
        IndexCase{&kKappaList, 4, [](const RunParameters& p) { return p.warProbability; }, 1.0},
        IndexCase{&kCostSegList, 2,
                  [](const RunParameters& p) { return p.institutionCosts[Index(Institution::Segmentation)]; }, 0.2},
        IndexCase{&kCostTaxList, 0, [](const RunParameters& p) { return p.institutionCosts[Index(Institution::Tax)]; },
                  0.0}),
    [](const auto& info) { return std::string(info.param.list->name) + "_" + std::to_string(info.param.index); });

TEST_F(PanelTest, TypingAnItemsTextPicksItAndOtherTextPicksNothing) {
  QComboBox* list = Panel().migrationList;
  // Starting from another item makes sure that index 5 comes from the typing. Selecting the old
  // text lets the first key replace it rather than add to it.
  list->setCurrentIndex(2);
  list->lineEdit()->selectAll();
  QTest::keyClicks(list->lineEdit(), QStringLiteral("0.25"));
  EXPECT_EQ(list->currentIndex(), 5);
  // The x lands after the text already there, giving "0.25x", which matches no item. The pick is
  // dropped while the text stays.
  QTest::keyClicks(list->lineEdit(), QStringLiteral("x"));
  EXPECT_EQ(list->currentIndex(), -1);
  EXPECT_EQ(list->currentText(), QStringLiteral("0.25x"));
  EXPECT_EQ(list->count(), 7) << "typed text is never added as an item";
}

// ---------------------------------------------------------------------------------------
// The progress display.

struct ScaleCase {
  int generations;
  // At a quarter, half, three quarters and the end, in whole numbers. The third equals the sum of
  // the first two: 7 generations give 1, 3 and 1 + 3 = 4, where 3 * 7 / 4 would give 5.
  std::array<const char*, 4> captions;
  // Generations count from 0, so the bar ends on the last one's number: 10 generations end at 9.
  // With none it stays at 0.
  int finalPosition;
};
void PrintTo(const ScaleCase& c, std::ostream* os) { *os << "rounds " << c.generations; }

class ProgressTest : public PanelTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(ProgressTest, ShowsTheScaleOfTheRunAndStopsOneShortOfItsEnd) {
  const ScaleCase& c = GetParam();
  RunDefaults(c.generations);
  const std::array<QLabel*, 4> labels{Panel().scaleQuarterLabel, Panel().scaleHalfLabel,
                                      Panel().scaleThreeQuartersLabel, Panel().scaleEndLabel};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FALSE(labels[i]->isHidden()) << i;
    EXPECT_EQ(labels[i]->text(), QString::fromLatin1(c.captions[i])) << i;
  }
  EXPECT_EQ(Panel().scaleStartLabel->text(), QStringLiteral("0"));
  EXPECT_EQ(Panel().progressBar->Minimum(), 0);
  EXPECT_EQ(Panel().progressBar->Maximum(), c.generations);
  EXPECT_EQ(Panel().progressBar->Position(), c.finalPosition);
  // Position() and the value Qt holds must agree at the end, also when several generations share
  // one pixel of the bar.
  EXPECT_EQ(Panel().progressBar->value(), c.finalPosition);
  EXPECT_EQ(static_cast<int>(chart.generations.size()), c.generations);
}

INSTANTIATE_TEST_SUITE_P(Panel, ProgressTest,
                         ::testing::Values(ScaleCase{10, {"2", "5", "7", "10"}, 9},
                                           // more generations than the bar has pixels
                                           ScaleCase{2000, {"500", "1000", "1500", "2000"}, 1999},
                                           ScaleCase{7, {"1", "3", "4", "7"}, 6},
                                           ScaleCase{0, {"0", "0", "0", "0"}, 0}),
                         [](const auto& info) { return "Rounds" + std::to_string(info.param.generations); });

}  // namespace
}  // namespace vantorel::ui::testing

// The panel's institution controls, made from the institution table: every institution of
// the table has its caption, check box and cost list on the panel, named as its row says;
// its box switches it and its list sets its cost; the rows keep clear of each other and of
// the rest of the panel, and the tab key visits them in the order of the table.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cctype>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "ControlPanel.h"
#include "InstitutionRows.h"
#include "PanelFixture.h"
#include "PanelLists.h"
#include "PanelReader.h"

namespace vantorel {
// The institution cases print by name.
static void PrintTo(Institution institution, std::ostream* out) { *out << Info(institution).name; }
}  // namespace vantorel

namespace vantorel::ui::testing {
namespace {

QString Name(const std::string& name) { return QString::fromStdString(name); }

// Removes at most one trailing star, so "0.3*" becomes "0.3" and a text without a star comes back
// unchanged. Item texts can then be compared whichever item is marked as the default.
QString WithoutStar(QString text) {
  if (text.endsWith(QLatin1Char('*'))) text.chop(1);
  return text;
}

class InstitutionRowTest : public PanelTest, public ::testing::WithParamInterface<Institution> {};

// Finds each control by its object name and checks it against the institution's own row. The
// lookups use ASSERT because the lines after them dereference the result.
TEST_P(InstitutionRowTest, HasItsCaptionBoxAndCostListOnThePanel) {
  const Institution institution = GetParam();
  const InstitutionRow row = RowOf(institution);
  const PanelList& costs = CostList(institution);

  QCheckBox* box = Panel().findChild<QCheckBox*>(Name(row.box.name));
  ASSERT_NE(box, nullptr) << row.box.name;
  // The search by name and the panel's array by institution index must lead to the same widget, as
  // other tests reach the box only through the array.
  EXPECT_EQ(box, Panel().InstitutionBoxes()[Index(institution)]);
  EXPECT_EQ(box->parentWidget(), &Panel());
  EXPECT_TRUE(box->isEnabled());
  EXPECT_FALSE(box->isChecked());

  const QString caption = QString::fromUtf8(Info(institution).caption);
  QLabel* captionLabel = Panel().findChild<QLabel*>(Name(row.caption.name));
  ASSERT_NE(captionLabel, nullptr) << row.caption.name;
  EXPECT_EQ(captionLabel->text(), caption);
  QLabel* costCaption = Panel().findChild<QLabel*>(Name(row.costCaption.name));
  ASSERT_NE(costCaption, nullptr) << row.costCaption.name;
  EXPECT_EQ(costCaption->text(), QStringLiteral("Cost Of ") + caption);

  QComboBox* list = Panel().findChild<QComboBox*>(QString::fromLatin1(costs.name));
  ASSERT_NE(list, nullptr) << costs.name;
  // The counts must agree before the loop, since k also indexes kCostItems.
  ASSERT_EQ(list->count(), static_cast<int>(kCostItems.size()));
  for (int k = 0; k < list->count(); ++k) {
    // Every cost list shares the texts of kCostItems but has its own default, so the star is left
    // out here and checked on its own in the next line. With a defaultIndex of 3, item 3 must end
    // in a star and no other item may.
    EXPECT_EQ(WithoutStar(list->itemText(k)), WithoutStar(QString::fromLatin1(kCostItems[k]))) << k;
    EXPECT_EQ(list->itemText(k).endsWith(QLatin1Char('*')), k == costs.defaultIndex) << k;
  }
  // Ties the starred position to the cost in the institution table, so changing one without the
  // other fails here.
  EXPECT_DOUBLE_EQ(TenthForIndex(costs.defaultIndex), Info(institution).defaultCost) << "the starred item";
  // Counts by address: 0 would mean the list is left out of an order table, 2 that it is entered
  // twice.
  EXPECT_EQ(std::count(kListsInCheckOrder.begin(), kListsInCheckOrder.end(), &costs), 1);
  EXPECT_EQ(std::count(kListsInDefaultOrder.begin(), kListsInDefaultOrder.end(), &costs), 1);
}

TEST_P(InstitutionRowTest, ItsBoxSwitchesItAloneAndItsListSetsItsCost) {
  const Institution institution = GetParam();
  // Puts the cost lists at their default items, which the loop at the end expects of every
  // institution but the one under test.
  Click(Panel().defaultValuesButton);
  Click(Panel().InstitutionBoxes()[Index(institution)]);
  Switches alone;
  alone[institution] = true;
  EXPECT_EQ(Panel().InstitutionSwitches(), alone);

  constexpr int kPicked = 2;
  Panel().findChild<QComboBox*>(QString::fromLatin1(CostList(institution).name))->setCurrentIndex(kPicked);
  // An empty result stops the test here, before p is dereferenced.
  const std::optional<RunParameters> p = ReadPanel(Panel(), presenter);
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(p->startingSwitches, alone);
  for (const Institution i : kInstitutions) {
    // Only the list under test may have moved. If two lists were crossed, one institution would
    // show its default instead of TenthForIndex(2) and another the reverse, and both would fail by
    // name.
    const int index = i == institution ? kPicked : CostList(i).defaultIndex;
    EXPECT_DOUBLE_EQ(p->institutionCosts[Index(i)], TenthForIndex(index)) << Info(i).name;
  }
}

INSTANTIATE_TEST_SUITE_P(Panel, InstitutionRowTest, ::testing::ValuesIn(kInstitutions), [](const auto& info) {
  std::string name = Info(info.param).name;
  // Test names in GoogleTest may hold only letters, digits and underscores, so a name like "A b"
  // becomes "A_b". Names must still differ after this, as duplicates are refused. The cast is
  // needed because isalnum is undefined for negative char values.
  for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
});

TEST_F(PanelTest, InstitutionControlsKeepClearOfEveryOtherControlWithinThePanel) {
  std::vector<QWidget*> institutional;
  for (const ControlPanel::InstitutionControls& c : Panel().institutionRows) {
    institutional.insert(institutional.end(), {c.caption, c.box, c.costCaption, c.costList});
  }
  // Direct children only, because geometry() is relative to the parent: the inner widgets of a
  // combo box would be measured from another origin. Hidden children are included.
  const QList<QWidget*> all = Panel().findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  for (QWidget* control : institutional) {
    EXPECT_TRUE(Panel().rect().contains(control->geometry())) << control->objectName().toStdString();
    for (QWidget* other : all) {
      if (other == control) continue;
      // Rectangles intersect as soon as they share a pixel; controls that merely touch pass.
      EXPECT_FALSE(control->geometry().intersects(other->geometry()))
          << control->objectName().toStdString() << " and " << other->objectName().toStdString();
    }
  }
}

TEST_F(PanelTest, TheTabKeyVisitsTheBoxesThePopulationTheCostsAndTheOtherLists) {
  std::vector<QWidget*> expected;
  for (QCheckBox* box : Panel().InstitutionBoxes()) expected.push_back(box);
  expected.push_back(Panel().agentCountList);
  for (const ControlPanel::InstitutionControls& c : Panel().institutionRows) expected.push_back(c.costList);
  for (QWidget* list : {Panel().migrationList, Panel().mutationList, Panel().seedList, Panel().kappaList}) {
    expected.push_back(list);
  }
  expected.push_back(Panel().defaultValuesButton);
  // With the first box repeated at the end, the last Tab press has to wrap around. Two
  // institutions give 2 boxes, the population list, 2 cost lists, 4 other lists and the button: 10
  // stops, 11 entries and 10 presses.
  expected.push_back(expected.front());  // and round again

  expected.front()->setFocus(Qt::OtherFocusReason);
  std::vector<QWidget*> visited{Panel().focusWidget()};
  while (visited.size() < expected.size()) {
    // Each press goes to the widget that has the focus now, so an unexpected stop stays in the
    // visited list and shifts what follows.
    QTest::keyClick(Panel().focusWidget(), Qt::Key_Tab);
    visited.push_back(Panel().focusWidget());
  }
  // Compares object names instead of pointers so that a failure prints a readable order; a missing
  // focus widget reads as "none".
  const auto names = [](const std::vector<QWidget*>& widgets) {
    std::vector<std::string> out;
    for (const QWidget* w : widgets) out.push_back(w != nullptr ? w->objectName().toStdString() : "none");
    return out;
  };
  EXPECT_EQ(names(visited), names(expected));
}

}  // namespace
}  // namespace vantorel::ui::testing

/*
 * Turns the panel's controls into run parameters and labels the progress scale for a run.
 * ReadPanel passes each list to Picked, which either yields an index for the value functions of
 * PanelLists or reports the gap and ends the read. Parameters filled before such a gap are dropped
 * with the local `p`, so the caller gets a full set or nothing.
 */
#include "PanelReader.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "ControlPanel.h"
#include "Controls.h"
#include "InstitutionRows.h"
#include "MessagePresenter.h"
#include "PanelLists.h"
#include "ProgressBar.h"

namespace vantorel::ui {

namespace {

// The index of the item picked in `list`, or nothing after showing the list's message
// and giving it the focus.
std::optional<int> Picked(ControlPanel& panel, const PanelList& list, MessagePresenter& presenter) {
  // The panel must hold a combo box under exactly this object name.
  QComboBox* box = panel.findChild<QComboBox*>(QString::fromLatin1(list.name));
  // Qt reports -1 when no item is picked, while 0 is a valid first item.
  const int index = box->currentIndex();
  if (index >= 0) return index;
  presenter.ShowMessage(&panel, QString::fromLatin1(list.message));
  box->setFocus(Qt::OtherFocusReason);
  return std::nullopt;
}

// Text that does not parse as a whole number gives 0, with no message to the user.
int32_t Integer(const QLineEdit* edit) { return edit->text().trimmed().toInt(); }
double Decimal(const QLineEdit* edit) { return edit->text().trimmed().toDouble(); }

}  // namespace

std::optional<RunParameters> ReadPanel(ControlPanel& panel, MessagePresenter& presenter) {
  RunParameters p;
  // The narrowing wraps: 70000 is stored as 4464.
  p.groupCount = static_cast<int16_t>(Integer(panel.groupCountEdit));

  const auto agentCount = Picked(panel, kNumAgentList, presenter);
  if (!agentCount) return std::nullopt;
  // The largest item is 980, so this cast loses nothing.
  p.agentCount = static_cast<int16_t>(NumAgentsForIndex(*agentCount));

  const auto mutationRate = Picked(panel, kMuList, presenter);
  if (!mutationRate) return std::nullopt;
  p.mutationRate = MutationRateForIndex(*mutationRate);

  p.generations = Integer(panel.roundsEdit);
  p.benefit = Decimal(panel.benefitEdit);
  p.cost = Decimal(panel.costEdit);

  const auto seed = Picked(panel, kSeedList, presenter);
  if (!seed) return std::nullopt;
  p.initialAltruistShare = QuarterForIndex(*seed);

  const auto mig = Picked(panel, kMigList, presenter);
  if (!mig) return std::nullopt;
  p.migrationRate = MigrationRateForIndex(*mig);

  p.omega = Decimal(panel.omegaEdit);

  const auto warProbability = Picked(panel, kKappaList, presenter);
  if (!warProbability) return std::nullopt;
  p.warProbability = QuarterForIndex(*warProbability);

  // The costs are checked last; the Picked calls in this function follow the order of
  // ListsInCheckOrder, so a change to one needs the same change to the other.
  for (const Institution i : kInstitutions) {
    const auto cost = Picked(panel, CostList(i), presenter);
    if (!cost) return std::nullopt;
    CostOf(p, i) = TenthForIndex(*cost);
  }

  p.baseline = Decimal(panel.baseLineEdit);
  for (const Institution i : kInstitutions) StartsOn(p, i) = panel.InstitutionBoxes()[Index(i)]->isChecked();
  return p;
}

void ShowProgressScale(ControlPanel& panel, int32_t rounds) {
  panel.progressBar->SetRange(0, rounds);
  panel.scaleQuarterLabel->setVisible(true);
  panel.scaleHalfLabel->setVisible(true);
  panel.scaleThreeQuartersLabel->setVisible(true);
  panel.scaleEndLabel->setVisible(true);
  SetCaption(panel.scaleQuarterLabel, QString::number(rounds / 4));
  SetCaption(panel.scaleHalfLabel, QString::number(rounds / 2));
  // Adds two truncated parts, so 7 rounds give 3 + 1 = 4, where 7 * 3 / 4 would give 5.
  SetCaption(panel.scaleThreeQuartersLabel, QString::number(rounds / 2 + rounds / 4));
  SetCaption(panel.scaleEndLabel, QString::number(rounds));
}

}  // namespace vantorel::ui

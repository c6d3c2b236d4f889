// The stored layout of the control panel: every control with its object name, caption or
// text, client position and size, and start state; the institutions' controls come from
// their rows (InstitutionRows.h). The object names are the controls' long-standing names,
// by which the lists and the tests find them; docs/widget-names.md pairs each with the
// member that holds the control.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <vector>

#include "ControlPanel.h"
#include "Controls.h"
#include "InstitutionRows.h"
#include "PanelLists.h"
#include "ProgressBar.h"

namespace vantorel::ui {

namespace {

QString Text(const char* text) { return QString::fromLatin1(text); }

}  // namespace

void ControlPanel::CreateControls() {
  // What lies under the institutions' rows moves down by the further ones.
  const int below = FurtherRowsHeight();
  runButton = MakeSpeedButton(this, "SpeedButton1", Text("Run Simulation"), {664, 8, 97, 33}, false);
  closeAllButton = MakeSpeedButton(this, "SpeedButton2", Text("Close All"), {560, 88, 89, 33}, true);
  stopButton = MakeSpeedButton(this, "SpeedButton3", Text("Stop Running"), {560, 48, 89, 33}, false);
  agentCountLabel = MakeLabel(this, "Label1", Text("The Number of Agents"), {0, 8, 107, 13});
  groupCountLabel = MakeLabel(this, "Label2", Text("The Number Of Groups"), {0, 40, 110, 13});
  gamesPerGenerationLabel = MakeLabel(this, "Label3", Text("Games Per Generation"), {0, 72, 107, 13});
  mutationLabel = MakeLabel(this, "Label6", Text("Mutation Error"), {184, 8, 66, 13});
  roundsLabel = MakeLabel(this, "Label7", Text("# Of Rounds"), {184, 72, 61, 13});
  readyButton = MakeSpeedButton(this, "SpeedButton4", Text("Ready"), {560, 8, 89, 33}, true);
  scaleStartLabel = MakeLabel(this, "Label8", Text("0"), {8, 136 + below, 7, 16}, ScaleFont());
  scaleEndLabel = MakeLabel(this, "lbl4", Text("10,000"), {720, 136 + below, 38, 16}, ScaleFont());
  scaleHalfLabel = MakeLabel(this, "lbl2", Text("5000"), {376, 136 + below, 28, 16}, ScaleFont());
  scaleQuarterLabel = MakeLabel(this, "lbl1", Text("2500"), {200, 136 + below, 28, 16}, ScaleFont());
  scaleThreeQuartersLabel = MakeLabel(this, "lbl3", Text("7500"), {552, 136 + below, 28, 16}, ScaleFont());
  slowMotionButton = MakeSpeedButton(this, "SpeedButton5", Text("Slow Motion"), {664, 48, 97, 33}, false);
  normalSpeedButton = MakeSpeedButton(this, "SpeedButton6", Text("Normal Speed"), {664, 88, 97, 33}, false);
  benefitLabel = MakeLabel(this, "Label5", Text("B"), {320, 8, 7, 13});
  costLabel = MakeLabel(this, "Label13", Text("Cost"), {320, 40, 21, 13});
  seedLabel = MakeLabel(this, "Label14", Text("Initial Seed"), {320, 72, 52, 13});
  migrationLabel = MakeLabel(this, "Label16", Text("Migration Rate"), {184, 40, 69, 13});
  omegaLabel = MakeLabel(this, "Label15", Text("w"), {320, 104, 8, 13});
  kappaLabel = MakeLabel(this, "Label17", Text("k"), {368, 104, 6, 13});
  baseLineLabel = MakeLabel(this, "Label21", Text("Base Line"), {448, 8, 47, 13});
  groupCountEdit = MakeEdit(this, "txtNumOfGroup", Text("20"), {112, 40, 65, 21});
  gamesPerGenerationEdit = MakeEdit(this, "txtGamesPerGeneration", Text("1"), {112, 72, 65, 21});
  roundsEdit = MakeEdit(this, "txtRound", Text("50000"), {256, 72, 57, 21});
  progressBar = MakeProgressBar(this, "ProgressBar1", {8, 152 + below, 753, 17});
  benefitEdit = MakeEdit(this, "txtB", Text("2"), {384, 8, 57, 21});
  costEdit = MakeEdit(this, "txtC", Text("1"), {384, 40, 57, 21});
  omegaEdit = MakeEdit(this, "txtOmega", Text("1"), {336, 104, 25, 21});
  CreateInstitutionRows();
  baseLineEdit = MakeEdit(this, "txtBaseLine", Text("10"), {520, 8, 25, 21});
  agentCountList = MakeList(this, kNumAgentList, Text("choose"), {112, 8, 65, 21});
  migrationList = MakeList(this, kMigList, Text("choose"), {256, 40, 57, 21});
  mutationList = MakeList(this, kMuList, Text("choose"), {256, 8, 57, 21});
  seedList = MakeList(this, kSeedList, Text("choose"), {384, 72, 57, 21});
  kappaList = MakeList(this, kKappaList, Text("choose"), {384, 104, 57, 21});
  defaultValuesButton = MakeButton(this, "Button1", Text("Default Values"), {456, 88, 89, 33});
  // In the free band under the progress bar, so that no other control moves.
  groupsButton = MakeSpeedButton(this, "GroupsButton", QStringLiteral("Groups…"), {664, 178 + below, 97, 25}, true);
  groupsButton->setToolTip(Text("The groups of the run, live (Ctrl+G)"));

  scaleQuarterLabel->setVisible(false);
  scaleHalfLabel->setVisible(false);
  scaleThreeQuartersLabel->setVisible(false);
  scaleEndLabel->setVisible(false);
}

// One row of controls per institution, in the order of the table.
void ControlPanel::CreateInstitutionRows() {
  for (const Institution i : kInstitutions) {
    const InstitutionRow row = RowOf(i);
    InstitutionControls& controls = institutionRows[Index(i)];
    controls.caption = MakeLabel(this, row.caption.name.c_str(), row.caption.text, row.caption.place);
    controls.box = MakeCheckBox(this, row.box.name.c_str(), row.box.text, row.box.place);
    controls.costCaption = MakeLabel(this, row.costCaption.name.c_str(), row.costCaption.text, row.costCaption.place);
    controls.costList = MakeList(this, CostList(i), Text("choose"), row.costListPlace);
  }
  segregationBox = institutionRows[Index(Institution::Segmentation)].box;
  taxBox = institutionRows[Index(Institution::Tax)].box;
}

// The tab key visits the institutions' check boxes, the population list, the
// institutions' cost lists, the other four lists and Default Values; the edit boxes are
// disabled and the progress bar and speed buttons take no focus.
void ControlPanel::SetTabOrder() {
  std::vector<QWidget*> order;
  for (const InstitutionControls& controls : institutionRows) order.push_back(controls.box);
  order.push_back(agentCountList);
  for (const InstitutionControls& controls : institutionRows) order.push_back(controls.costList);
  for (QWidget* widget : {migrationList, mutationList, seedList, kappaList}) order.push_back(widget);
  order.push_back(defaultValuesButton);
  for (std::size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

}  // namespace vantorel::ui

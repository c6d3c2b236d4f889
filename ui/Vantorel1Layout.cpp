// The stored layout of the control panel: every control with its name, caption or text,
// client position and size, and start state.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "Controls.h"
#include "PanelLists.h"
#include "ProgressBar.h"
#include "Vantorel1.h"

namespace vantorel::ui {

namespace {

// Decodes the bytes as Latin-1, so a caption with characters outside that set would come out
// garbled; the captions below are plain ASCII.
QString Text(const char* text) { return QString::fromLatin1(text); }

}  // namespace

// Creates every control and stores it in its member. The constructor calls this before SetTabOrder
// and BindHandlers because both use these pointers, which have no value until then. Each rectangle
// is left, top, width, height in client pixels: Run Simulation at {664, 8, 97, 33} ends at 8 + 33
// = 41, seven pixels above Slow Motion at 48.
void TForm1::CreateControls() {
  // The last argument is the start state. Only Close All and Ready begin enabled; the other four
  // speed buttons wait for SpeedButton4Click, which prepares the chart window before it lets a run
  // start.
  SpeedButton1 = MakeSpeedButton(this, "SpeedButton1", Text("Run Simulation"), {664, 8, 97, 33}, false);
  SpeedButton2 = MakeSpeedButton(this, "SpeedButton2", Text("Close All"), {560, 88, 89, 33}, true);
  SpeedButton3 = MakeSpeedButton(this, "SpeedButton3", Text("Stop Running"), {560, 48, 89, 33}, false);
  Label1 = MakeLabel(this, "Label1", Text("The Number of Agents"), {0, 8, 107, 13});
  Label2 = MakeLabel(this, "Label2", Text("The Number Of Groups"), {0, 40, 110, 13});
  Label3 = MakeLabel(this, "Label3", Text("Games Per Generation"), {0, 72, 107, 13});
  Label6 = MakeLabel(this, "Label6", Text("Mutation Error"), {184, 8, 66, 13});
  Label7 = MakeLabel(this, "Label7", Text("# Of Rounds"), {184, 72, 61, 13});
  SpeedButton4 = MakeSpeedButton(this, "SpeedButton4", Text("Ready"), {560, 8, 89, 33}, true);
  // The five scale labels have top 136 and height 16, so they end at 152, exactly where the
  // progress bar begins. Move them and the bar together.
  Label8 = MakeLabel(this, "Label8", Text("0"), {8, 136, 7, 16}, ScaleFont());
  lbl4 = MakeLabel(this, "lbl4", Text("10,000"), {720, 136, 38, 16}, ScaleFont());
  lbl2 = MakeLabel(this, "lbl2", Text("5000"), {376, 136, 28, 16}, ScaleFont());
  lbl1 = MakeLabel(this, "lbl1", Text("2500"), {200, 136, 28, 16}, ScaleFont());
  lbl3 = MakeLabel(this, "lbl3", Text("7500"), {552, 136, 28, 16}, ScaleFont());
  SpeedButton5 = MakeSpeedButton(this, "SpeedButton5", Text("Slow Motion"), {664, 48, 97, 33}, false);
  SpeedButton6 = MakeSpeedButton(this, "SpeedButton6", Text("Normal Speed"), {664, 88, 97, 33}, false);
  Label5 = MakeLabel(this, "Label5", Text("B"), {320, 8, 7, 13});
  Label13 = MakeLabel(this, "Label13", Text("Cost"), {320, 40, 21, 13});
  Label14 = MakeLabel(this, "Label14", Text("Initial Seed"), {320, 72, 52, 13});
  Label16 = MakeLabel(this, "Label16", Text("Migration Rate"), {184, 40, 69, 13});
  Label15 = MakeLabel(this, "Label15", Text("w"), {320, 104, 8, 13});
  Label17 = MakeLabel(this, "Label17", Text("k"), {368, 104, 6, 13});
  Label4 = MakeLabel(this, "Label4", Text("Segmentation"), {448, 40, 65, 13});
  Label18 = MakeLabel(this, "Label18", Text("Tax"), {448, 64, 18, 13});
  Label19 = MakeLabel(this, "Label19", Text("Cost Of Segmentation"), {0, 104, 103, 13});
  Label20 = MakeLabel(this, "Label20", Text("Cost Of Tax"), {184, 104, 56, 13});
  Label21 = MakeLabel(this, "Label21", Text("Base Line"), {448, 8, 47, 13});
  txtNumOfGroup = MakeEdit(this, "txtNumOfGroup", Text("20"), {112, 40, 65, 21});
  txtGamesPerGeneration = MakeEdit(this, "txtGamesPerGeneration", Text("1"), {112, 72, 65, 21});
  txtRound = MakeEdit(this, "txtRound", Text("50000"), {256, 72, 57, 21});
  // The bar spans 8 to 8 + 753 = 761, the same right edge as the button column at 664 + 97.
  ProgressBar1 = MakeProgressBar(this, "ProgressBar1", {8, 152, 753, 17});
  txtB = MakeEdit(this, "txtB", Text("2"), {384, 8, 57, 21});
  txtC = MakeEdit(this, "txtC", Text("1"), {384, 40, 57, 21});
  txtOmega = MakeEdit(this, "txtOmega", Text("1"), {336, 104, 25, 21});
  // At 17 pixels wide a check box has room for its square but not its text, so Label4 and Label18
  // to the left carry the wording the user reads. InstitutionSwitches reads both boxes each time
  // it is called.
  cbxSegregation = MakeCheckBox(this, "cbxSegregation", Text("Segregation"), {520, 40, 17, 17});
  cbxTax = MakeCheckBox(this, "cbxTax", Text("cbxTax"), {520, 64, 17, 17});
  txtBaseLine = MakeEdit(this, "txtBaseLine", Text("10"), {520, 8, 25, 21});
  // Button1Click finds the lists by object name, using the names in the PanelList records, and
  // uses the result without a null check. A list added to the default order therefore needs a
  // control here under the same name.
  cbxNumAgent = MakeList(this, kNumAgentList, Text("choose"), {112, 8, 65, 21});
  cbxCostSeg = MakeList(this, kCostSegList, Text("choose"), {112, 104, 65, 21});
  cbxCostTax = MakeList(this, kCostTaxList, Text("choose"), {256, 104, 57, 21});
  cbxMig = MakeList(this, kMigList, Text("choose"), {256, 40, 57, 21});
  cbxMu = MakeList(this, kMuList, Text("choose"), {256, 8, 57, 21});
  cbxSeed = MakeList(this, kSeedList, Text("choose"), {384, 72, 57, 21});
  cbxKappa = MakeList(this, kKappaList, Text("choose"), {384, 104, 57, 21});
  Button1 = MakeButton(this, "Button1", Text("Default Values"), {456, 88, 89, 33});

  // An explicit hide outlasts showing the parent, so these four stay hidden when the panel
  // appears, until something shows them by name. Label8, the zero mark, is left visible.
  lbl1->setVisible(false);
  lbl2->setVisible(false);
  lbl3->setVisible(false);
  lbl4->setVisible(false);
}

// The tab key visits the two check boxes, the seven lists and Default Values; the edit
// boxes are disabled and the progress bar and speed buttons take no focus.
void TForm1::SetTabOrder() {
  QWidget* const order[] = {cbxSegregation, cbxTax, cbxNumAgent, cbxCostSeg, cbxCostTax,
                            cbxMig, cbxMu, cbxSeed, cbxKappa, Button1};
  // Each call links one neighbouring pair, so the loop starts at 1 and ten entries give nine
  // links, from cbxSegregation to cbxTax through cbxKappa to Button1. The pairs must be linked in
  // chain order, each starting where the last one ended.
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
}

}  // namespace vantorel::ui

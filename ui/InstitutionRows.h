#pragma once
// Each institution's controls on the control panel, made from the institution table: a
// caption and the check box that switches it on, and its cost's caption and list.
//
// Segmentation and taxation keep the names, texts and places the panel has always given
// them: their boxes in the column beside the edit boxes, their costs in the row above the
// progress display. A further institution gets a row of its own under that cost row, its
// cost in the first column and its box in the second, named from its table entry
// (`cbxCost`, `lblCost`, `lbl` and `cbx`, each followed by its name in camel case:
// `cbxCostGroupSize` for "group-size"); every such row moves the progress display, the
// Groups button and the panel's bottom down by kInstitutionRowPitch.
#include <QString>
#include <cstddef>
#include <string>

#include "Controls.h"
#include "Institution.h"

namespace vantorel::ui {

struct PanelList;

// The name, text and place of one control.
struct ControlSpec {
  std::string name;
  QString text;
  Place place;
};

struct InstitutionRow {
  ControlSpec caption;      // "Segmentation"
  ControlSpec box;          // the check box
  ControlSpec costCaption;  // "Cost Of Segmentation"
  Place costListPlace;      // the list is CostList(institution), named by it
};

InstitutionRow RowOf(Institution institution);

// The institution's cost list: the items 0 to 0.5 by tenths, the starred one its default
// cost. Segmentation's and taxation's are kCostSegList and kCostTaxList.
const PanelList& CostList(Institution institution);

// The panel's rows are this far apart.
inline constexpr int kInstitutionRowPitch = 32;
// How far the rows of further institutions push down what lies under them: 0 for the
// table's first two.
int FurtherRowsHeight();

}  // namespace vantorel::ui

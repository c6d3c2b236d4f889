#include "InstitutionRows.h"

#include <array>
#include <cctype>
#include <cmath>
#include <memory>
#include <vector>

#include "ModelOptions.h"
#include "PanelLists.h"

namespace vantorel::ui {

namespace {

// The controls segmentation and taxation have always had, where they have always been.
struct LongStandingRow {
  Institution institution;
  const char* captionName;
  Place captionPlace;
  const char* boxName;
  const char* boxText;  // a box is as wide as its square, so its text never shows
  Place boxPlace;
  const char* costCaptionName;
  Place costCaptionPlace;
  const PanelList* costList;
  Place costListPlace;
};

constexpr std::array<LongStandingRow, 2> kLongStandingRows{{
    {Institution::Segmentation,
     "Label4",
     {448, 40, 65, 13},
     "cbxSegregation",
     "Segregation",
     {520, 40, 17, 17},
     "Label19",
     {0, 104, 103, 13},
     &kCostSegList,
     {112, 104, 65, 21}},
    {Institution::Tax,
     "Label18",
     {448, 64, 18, 13},
     "cbxTax",
     "cbxTax",
     {520, 64, 17, 17},
     "Label20",
     {184, 104, 56, 13},
     &kCostTaxList,
     {256, 104, 57, 21}},
}};

// The row of the long-standing costs; further rows follow it.
constexpr int kCostRowTop = 104;

const LongStandingRow* LongStanding(Institution institution) {
  for (const LongStandingRow& row : kLongStandingRows) {
    if (row.institution == institution) return &row;
  }
  return nullptr;
}

// A further institution's entry. The access is checked: while the table holds only the
// long-standing two, the paths for further institutions never run, and the compiler,
// seeing that only an index past the table's end could reach them, warns of unchecked
// access there.
const InstitutionInfo& FurtherEntry(Institution institution) { return kInstitutionInfo.at(Index(institution)); }

// How many further institutions come before this one in the table.
int FurtherIndex(Institution institution) {
  int further = 0;
  for (const Institution i : kInstitutions) {
    if (i == institution) break;
    if (LongStanding(i) == nullptr) ++further;
  }
  return further;
}

// "group-size" -> "GroupSize".
std::string CamelName(const char* name) {
  std::string camel;
  bool upper = true;
  for (const char* c = name; *c != '\0'; ++c) {
    if (*c == '-' || *c == '_') {
      upper = true;
      continue;
    }
    camel += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c;
    upper = false;
  }
  return camel;
}

// The label of the institution's cost option, which the option table gives for the panel.
QString CostCaption(Institution institution) {
  for (const study::ModelOption& option : study::ModelOptions()) {
    if (option.costOf != nullptr && *option.costOf == institution) return QString::fromUtf8(option.panelLabel);
  }
  return {};
}

// A further institution's cost list with the texts it points into, which stay in place.
struct MadeCostList {
  std::string name;
  std::string message;
  std::vector<std::string> texts;
  std::vector<const char*> items;
  PanelList list;
};

std::unique_ptr<MadeCostList> MakeCostList(Institution institution) {
  const InstitutionInfo& info = FurtherEntry(institution);
  auto made = std::make_unique<MadeCostList>();
  made->name = "cbxCost" + CamelName(info.name);
  made->message = std::string("Choose the value for the cost of ") + info.noun + "!!";
  const int count = static_cast<int>(kCostItems.size());
  // The item nearest the default cost is the starred one, which Default Values picks.
  int starred = 0;
  for (int k = 1; k < count; ++k) {
    if (std::abs(TenthForIndex(k) - info.defaultCost) < std::abs(TenthForIndex(starred) - info.defaultCost)) {
      starred = k;
    }
  }
  for (int k = 0; k < count; ++k) {
    std::string text = kCostItems[static_cast<std::size_t>(k)];
    if (text.ends_with('*')) text.pop_back();
    made->texts.push_back(k == starred ? text + "*" : text);
  }
  for (const std::string& text : made->texts) made->items.push_back(text.c_str());
  made->list = PanelList{made->name.c_str(), made->items, starred, made->message.c_str()};
  return made;
}

}  // namespace

InstitutionRow RowOf(Institution institution) {
  const QString caption = QString::fromUtf8(Info(institution).caption);
  if (const LongStandingRow* row = LongStanding(institution)) {
    return {{row->captionName, caption, row->captionPlace},
            {row->boxName, QString::fromLatin1(row->boxText), row->boxPlace},
            {row->costCaptionName, CostCaption(institution), row->costCaptionPlace},
            row->costListPlace};
  }
  // The cost in the first column, under the long-standing costs; the box in the second.
  const int top = kCostRowTop + kInstitutionRowPitch * (1 + FurtherIndex(institution));
  const std::string name = CamelName(FurtherEntry(institution).name);
  return {{"lbl" + name, caption, {184, top, 65, 13}},
          {"cbx" + name, caption, {256, top, 17, 17}},
          {"lblCost" + name, CostCaption(institution), {0, top, 103, 13}},
          {112, top, 65, 21}};
}

const PanelList& CostList(Institution institution) {
  if (const LongStandingRow* row = LongStanding(institution)) return *row->costList;
  static const auto made = [] {
    std::array<std::unique_ptr<MadeCostList>, kInstitutionCount> lists;
    for (const Institution i : kInstitutions) {
      if (LongStanding(i) == nullptr) lists.at(Index(i)) = MakeCostList(i);
    }
    return lists;
  }();
  return made.at(Index(institution))->list;
}

int FurtherRowsHeight() {
  int further = 0;
  for (const Institution i : kInstitutions) further += LongStanding(i) == nullptr ? 1 : 0;
  return further * kInstitutionRowPitch;
}

}  // namespace vantorel::ui

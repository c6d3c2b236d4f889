/*
 * Gives the series that statistics are taken of by index, name, noun and value. An index found by
 * name is the position in PopulationSeries() or GroupSeriesList(), and the other functions take
 * that same index without checking its range. Population and group indices are separate and must
 * not be mixed.
 */
#include "Series.h"

#include <algorithm>
#include <cctype>

namespace vantorel::study {
namespace {

// A group without members gives 0 rather than a division by zero; the unused parameter is there to
// fit GroupSeries::get.
double GroupShare(const GroupRow& row, size_t) { return row.size > 0 ? row.altruists / row.size : 0.0; }

std::vector<GroupSeries> MakeGroupSeries() {
  std::vector<GroupSeries> list;
  for (const TrajectoryColumn* c : PerGroupColumns()) {
    if (c->info.role != ColumnRole::Measure) continue;
    std::string quantity = c->title.empty() ? c->info.name : c->title;
    // Avoids saying group twice: a title "group size" becomes "the group's size".
    if (quantity.starts_with("group ")) quantity = quantity.substr(6);
    list.push_back({c->info.name, "the group's " + quantity, c->info.meaning, c->info.kind, c->info.unit,
                    c->perGroup.get, c->institution});
  }
  list.push_back({"altruist_share", "the share of altruists among the group's members",
                  "The group's altruists / its size after the generation; a group without members is left out of "
                  "every reduction across groups.",
                  ValueKind::Share, "share of agents", &GroupShare, 0});
  return list;
}

std::optional<size_t> IndexIn(const std::vector<std::string>& names, std::string_view name) {
  const auto at = std::ranges::find(names, name);
  if (at == names.end()) return std::nullopt;
  return static_cast<size_t>(at - names.begin());
}

}  // namespace

std::span<const GroupSeries> GroupSeriesList() {
  // Built once, on the first call, so that the spans handed out and the indices into them stay
  // valid.
  static const std::vector<GroupSeries> list = MakeGroupSeries();
  return list;
}

std::vector<std::string> PopulationSeriesNames() {
  std::vector<std::string> names;
  for (const TrajectoryColumn* c : PopulationSeries()) names.push_back(c->info.name);
  return names;
}

std::vector<std::string> GroupSeriesNames() {
  std::vector<std::string> names;
  for (const GroupSeries& s : GroupSeriesList()) names.push_back(s.name);
  return names;
}

// The list of names is a temporary rebuilt for each lookup; only the index outlives the call.
std::optional<size_t> PopulationSeriesIndex(std::string_view name) { return IndexIn(PopulationSeriesNames(), name); }
std::optional<size_t> GroupSeriesIndex(std::string_view name) { return IndexIn(GroupSeriesNames(), name); }

// A series belongs to an institution when its name equals that institution's meanLevelName; for
// other series there is nothing to return.
std::optional<size_t> PopulationSeriesInstitution(size_t series) {
  for (size_t i = 0; i < kInstitutionCount; ++i) {
    if (PopulationSeries()[series]->info.name == kInstitutionInfo[i].meanLevelName) return i;
  }
  return std::nullopt;
}

std::optional<size_t> GroupSeriesInstitution(size_t series) {
  for (size_t i = 0; i < kInstitutionCount; ++i) {
    if (GroupSeriesList()[series].name == kInstitutionInfo[i].levelName) return i;
  }
  return std::nullopt;
}

std::string PopulationSeriesNoun(size_t series) {
  if (const auto institution = PopulationSeriesInstitution(series)) {
    std::string noun = kInstitutionInfo[*institution].levelTitle;
    // The cast matters because std::tolower is undefined for negative values, which a plain char
    // can hold.
    for (char& c : noun) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return noun;
  }
  return PopulationSeries()[series]->title;
}

double PopulationSeriesValue(size_t series, const PopulationPoint& point) {
  const TrajectoryColumn& column = *PopulationSeries()[series];
  // Run and generation are filled with 0, so a series read this way must depend on the point
  // alone.
  return column.population.get(PopulationRow{0, 0, point}, column.institution);
}

double GroupSeriesValue(size_t series, const GroupRow& row) {
  const GroupSeries& s = GroupSeriesList()[series];
  // The stored institution is handed back to the getter, which lets one function serve the columns
  // of several institutions.
  return s.get(row, s.institution);
}

}  // namespace vantorel::study

/*
 * Puts the panel's lists into two fixed orders and turns an item's index into its value. Both
 * order functions place the cost lists by Index, so they need it to run from 0 to
 * kInstitutionCount - 1. The value functions check no range, so callers must first rule out the -1
 * of an empty choice.
 */
#include "PanelLists.h"

#include "InstitutionRows.h"
#include "Precision.h"

namespace vantorel::ui {

std::array<const PanelList*, kListCount> ListsInCheckOrder() {
  std::array<const PanelList*, kListCount> lists{&kNumAgentList, &kMuList, &kSeedList, &kMigList, &kKappaList};
  for (const Institution i : kInstitutions) lists[5 + Index(i)] = &CostList(i);
  return lists;
}

std::array<const PanelList*, kListCount> ListsInDefaultOrder() {
  std::array<const PanelList*, kListCount> lists{&kNumAgentList};
  for (const Institution i : kInstitutions) lists[1 + Index(i)] = &CostList(i);
  const std::array rest{&kMuList, &kMigList, &kSeedList, &kKappaList};
  for (std::size_t k = 0; k < rest.size(); ++k) lists[1 + kInstitutionCount + k] = rest[k];
  return lists;
}

// Index 6 gives 380, 7 gives 400 and 8 gives 420.
int32_t NumAgentsForIndex(int index) {
  if (index <= 6) return 140 + 40 * index;
  if (index == 7) return 400;
  return 100 + 40 * index;
}

double MutationRateForIndex(int index) {
  if (index == 0) return 0.0;
  int64_t power = 1;
  // Index 3 builds 1000, which gives 0.001.
  for (int i = 0; i < index; ++i) power *= 10;
  return static_cast<double>(Real{1} / static_cast<Real>(power));
}

double MigrationRateForIndex(int index) { return static_cast<double>(index * Real{0.05}); }
double QuarterForIndex(int index) { return static_cast<double>(index * Real{0.25}); }
double TenthForIndex(int index) { return static_cast<double>(index * Real{0.1}); }

}  // namespace vantorel::ui

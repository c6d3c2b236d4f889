#pragma once
// The lists of the panel: their items, the item that Default Values picks, the
// message shown when a run is started with nothing picked, and the value of each index.
// The star of the default item is part of its text; values are never parsed from the
// text, they follow from the index alone.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "Institution.h"

namespace vantorel::ui {

struct PanelList {
  const char* name;  // object name of the list on the panel
  std::span<const char* const> items;
  int defaultIndex;
  const char* message;  // shown when no item is picked
};

inline constexpr std::array kNumAgentItems{"140", "180", "220", "260", "300", "340", "380", "400*",
                                           "420", "460", "500", "540", "580", "620", "660", "700",
                                           "740", "780", "820", "860", "900", "940", "980"};
inline constexpr std::array kMuItems{"0", "0.1", "0.01", "0.001*", "0.0001", "0.00001"};
inline constexpr std::array kMigItems{"0", "0.05", "0.1", "0.15", "0.2*", "0.25", "0.3"};
inline constexpr std::array kSeedItems{"0*", "0.25", "0.5", "0.75", "1"};
inline constexpr std::array kKappaItems{"0", "0.25*", "0.5", "0.75", "1"};
inline constexpr std::array kCostItems{"0", "0.1", "0.2", "0.3", "0.4", "0.5*"};

inline constexpr PanelList kNumAgentList{"cbxNumAgent", kNumAgentItems, 7,
                                         "Choose the value for the size of population!!"};
inline constexpr PanelList kMuList{"cbxMu", kMuItems, 3, "Choose the value for the mutation rate!!"};
inline constexpr PanelList kSeedList{"cbxSeed", kSeedItems, 0, "Choose the value for the initial seed of altruists!!"};
inline constexpr PanelList kMigList{"cbxMig", kMigItems, 4, "Choose the value for the migration rate!!"};
inline constexpr PanelList kKappaList{"cbxKappa", kKappaItems, 1, "Choose the value for the probability of war!!"};
inline constexpr PanelList kCostSegList{"cbxCostSeg", kCostItems, 5, "Choose the value for cost of segmentation!!"};
inline constexpr PanelList kCostTaxList{"cbxCostTax", kCostItems, 5,
                                        "Choose the value for the probability of taxation!!"};

// The five lists of the run's other parameters and each institution's cost list
// (CostList in InstitutionRows.h).
inline constexpr std::size_t kListCount = 5 + kInstitutionCount;

// The lists in the order in which a run checks them: the institutions' costs last.
std::array<const PanelList*, kListCount> ListsInCheckOrder();
inline const std::array<const PanelList*, kListCount> kListsInCheckOrder = ListsInCheckOrder();

// The lists in the order in which Default Values picks their starred items: the
// institutions' costs after the population.
std::array<const PanelList*, kListCount> ListsInDefaultOrder();
inline const std::array<const PanelList*, kListCount> kListsInDefaultOrder = ListsInDefaultOrder();

// Values by index. The population list steps by 40 from 140 but has 400 where 420 would
// come, and goes on from 420 after it.
int32_t NumAgentsForIndex(int index);
// 0 for the first item, then 1/10, 1/100, ... one more power of ten per index.
double MutationRateForIndex(int index);
double MigrationRateForIndex(int index);  // index × 0.05
double QuarterForIndex(int index);        // index × 0.25: the initial seed and warProbability
double TenthForIndex(int index);          // index × 0.1: the institutions' costs

}  // namespace vantorel::ui

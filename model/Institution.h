#pragma once
// The group-level institutions. Every group holds, for each of them, a level that drifts
// by steps within bounds, a switch saying whether it is in force this generation and a
// cost coefficient, charged on the square of the level while the switch is on. The
// stages treat the institutions alike through this table; only what each one does to
// the game differs (segmentation in the pairing, tax in the payoff pass).
#include <array>
#include <cstddef>

namespace vantorel {

enum class Institution { Segmentation, Tax };
inline constexpr std::size_t kInstitutionCount = 2;
inline constexpr std::array<Institution, kInstitutionCount> kInstitutions = {Institution::Segmentation,
                                                                             Institution::Tax};

inline constexpr std::size_t Index(Institution institution) { return static_cast<std::size_t>(institution); }

// Every generation one draw decides whether a level moves (below kDriftChance) and, if
// it does, a second draw its direction, compared with kDriftSplit.
inline constexpr double kDriftChance = 0.1;
inline constexpr double kDriftStep = 0.1;
inline constexpr double kDriftSplit = 0.5;

// Direction draws below the split step a level up and draws above it step it down.
struct DriftRule {
  bool risesOnSplit;     // whether a direction draw of exactly the split steps it up
  double highestToRise;  // the level steps up only from at most this
  double lowestToFall;   // and down only from at least this
};

struct InstitutionInfo {
  const char* name;       // option and column name: "segmentation", "tax"
  const char* shortName;  // as a switch schedule writes it: "seg", "tax"
  const char* levelName;  // the level's column: "seg_level", "tax_rate"
  const char* noun;       // in help texts: "segmentation", "taxation"
  DriftRule drift;
};

// Segmentation rises on a draw of exactly the split and stays within 0 .. 0.5; tax falls
// on it and stays within 0 .. 1.
inline constexpr std::array<InstitutionInfo, kInstitutionCount> kInstitutionInfo = {{
    {"segmentation", "seg", "seg_level", "segmentation", {true, 0.4, 0.1}},
    {"tax", "tax", "tax_rate", "taxation", {false, 0.9, 0.1}},
}};

inline constexpr const InstitutionInfo& Info(Institution institution) { return kInstitutionInfo[Index(institution)]; }

// The institution switches of one generation, one per institution.
struct Switches {
  std::array<bool, kInstitutionCount> on{};

  bool operator[](Institution institution) const { return on[Index(institution)]; }
  bool& operator[](Institution institution) { return on[Index(institution)]; }
  bool operator==(const Switches&) const = default;
};

}  // namespace vantorel

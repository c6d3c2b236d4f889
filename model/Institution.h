#pragma once
// The group-level institutions, one entry each in kInstitutionInfo. Every group holds,
// for each of them, a level that drifts by steps within bounds and a cost coefficient,
// charged on the square of the level while the institution is on. Whether an
// institution is on is held once per run (Switches) and handed to every stage that
// needs it. Every layer that names, stores, varies, writes, reads or draws an
// institution iterates over the table below; only what each one does to the game is
// code of its own, reached through its stage hooks.
#include <array>
#include <cstddef>

namespace vantorel {

class Group;
class RandomStream;

enum class Institution { Segmentation, Tax };
inline constexpr std::size_t kInstitutionCount = 2;
inline constexpr std::array<Institution, kInstitutionCount> kInstitutions = {Institution::Segmentation,
                                                                             Institution::Tax};

inline constexpr std::size_t Index(Institution institution) { return static_cast<std::size_t>(institution); }

// One value per institution, in the order of the table.
template <typename T>
using PerInstitution = std::array<T, kInstitutionCount>;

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
  double lowest;         // the bounds these keep the level within, as documented
  double highest;
  // Whether the level drifts (and takes its two draws) in generations while the
  // institution is off. Both original institutions do, so their streams are what they
  // have always been; a new institution should not, or every run's stream would shift.
  bool driftsWhileOff;
};

// A plain RGB colour, so that code without Qt can name it.
struct Rgb {
  int red;
  int green;
  int blue;
};

// The behaviour an institution brings to a group's generation while it is on. Each hook
// is optional; the stage functions named here are defined beside the stage they act in.
struct InstitutionStages {
  // Pairs the members in place of the random pairing (at most one institution may).
  void (*pair)(Group& group, RandomStream& rng);
  // Acts on the payoffs after the game and before the accounts.
  void (*afterGame)(Group& group);
  // Whether the fast generation (GenerationStep.cpp) implements this institution; a
  // generation in which an institution it does not implement is on runs stage by stage.
  bool inFastGeneration;
};

struct InstitutionInfo {
  const char* name;           // option, experiment-file key, Python keyword, switch column: "segmentation"
  const char* shortName;      // as a switch schedule writes it: "seg"
  const char* levelName;      // the per-group level column: "seg_level"
  const char* meanLevelName;  // the population's mean level column: "mean_seg_level"
  const char* noun;           // in help texts: "segmentation"
  const char* caption;        // the app's check box and the level's human name: "Segmentation"
  const char* levelTitle;     // the level's human name in tables and pictures
  DriftRule drift;
  double defaultCost;  // the cost coefficient's default (the option is NAME-cost)
  Rgb colour;          // the level's series in the app's chart
  InstitutionStages stages;
};

// The stage hooks of the two institutions.
void SegmentedPairing(Group& group, RandomStream& rng);  // Pairing.cpp
void LevyAndShareTax(Group& group);                      // Payoffs.cpp

// Segmentation rises on a draw of exactly the split and stays within 0 .. 0.5; tax falls
// on it and stays within 0 .. 1. Both drift while off.
inline constexpr PerInstitution<InstitutionInfo> kInstitutionInfo = {{
    {"segmentation",
     "seg",
     "seg_level",
     "mean_seg_level",
     "segmentation",
     "Segmentation",
     "Segmentation level",
     {true, 0.4, 0.1, 0.0, 0.5, true},
     0.5,
     {255, 255, 0},
     {&SegmentedPairing, nullptr, true}},
    {"tax",
     "tax",
     "tax_rate",
     "mean_tax_rate",
     "taxation",
     "Tax",
     "Tax rate",
     {false, 0.9, 0.1, 0.0, 1.0, true},
     0.5,
     {0, 128, 0},
     {nullptr, &LevyAndShareTax, true}},
}};

inline constexpr const InstitutionInfo& Info(Institution institution) { return kInstitutionInfo[Index(institution)]; }

// Which institutions are on in one generation: the run's one switch state.
struct Switches {
  PerInstitution<bool> on{};

  bool operator[](Institution institution) const { return on[Index(institution)]; }
  bool& operator[](Institution institution) { return on[Index(institution)]; }
  bool operator==(const Switches&) const = default;
};

}  // namespace vantorel

#pragma once
// institutions switched on or off at given generations, as a user would during a run.
#include <cstdint>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "GenerationStep.h"

namespace vantorel::study {

// The switches set before one generation; an institution left unset keeps its switch.
struct SwitchChange {
  int32_t generation = 0;
  std::array<std::optional<bool>, kInstitutionCount> set;
};

// The form of a change: "GEN:seg=on|off[,tax=on|off]", one item per institution.
std::string SwitchChangeForm();

// Parses a change: the generation, then items "SHORT=on|off" by the institutions' short
// names, any of them, in any order. Returns an error message instead when the text
// does not have that form.
std::optional<std::string> ParseSwitchChange(const std::string& text, SwitchChange& change);

// Parses every text in turn; returns the first error message.
std::optional<std::string> ParseSwitchChanges(const std::vector<std::string>& texts,
                                              std::vector<SwitchChange>& changes);

// Refuses a change that no run reaches: one at or after `generations`, the generations of
// the longest run, which `which` names for the message ("--generations 50", ...).
// `changes` are `texts` parsed.
std::optional<std::string> CheckSwitchesReached(const std::vector<std::string>& texts,
                                                const std::vector<SwitchChange>& changes, int32_t generations,
                                                const std::string& which);

class SwitchSchedule {
 public:
  SwitchSchedule() = default;
  explicit SwitchSchedule(const std::vector<SwitchChange>& changes) {
    for (const SwitchChange& change : changes) Add(change);
  }

  void Add(const SwitchChange& change);
  // Restarts the schedule for a new run.
  void Rewind() { next_ = 0; }
  // Applies the changes due before `generation` runs to the switches.
  void Apply(int32_t generation, Switches& switches);

 private:
  std::vector<SwitchChange> changes_;  // by generation, in the order given
  size_t next_ = 0;
};

}  // namespace vantorel::study

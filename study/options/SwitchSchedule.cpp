/*
 * Parses the texts of switch changes, checks that a run is long enough to reach them, and applies
 * them while it advances. A change holds a generation and an optional on or off per institution,
 * where an empty optional means leave the switch alone. The schedule keeps its changes sorted by
 * generation with a position that Apply moves forward, so Apply has to be called with rising
 * generations.
 */
#include "SwitchSchedule.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "WholeNumber.h"

namespace vantorel::study {
namespace {

bool ParseOnOff(std::string_view text, bool& value) {
  if (text == "on") {
    value = true;
  } else if (text == "off") {
    value = false;
  } else {
    return false;
  }
  return true;
}

}  // namespace

std::string SwitchChangeForm() {
  std::string form = "GEN:";
  for (const Institution i : kInstitutions) {
    const std::string item = std::string(Info(i).shortName) + "=on|off";
    // Only the first institution is shown without brackets; the later ones appear as optional
    // additions.
    form += i == kInstitutions.front() ? item : "[," + item + "]";
  }
  return form;
}

std::optional<std::string> ParseSwitchChange(const std::string& text, SwitchChange& change) {
  const std::string expected = "--switch " + text + ": expected " + SwitchChangeForm();
  const size_t colon = text.find(':');
  // A colon at position 0 means that the generation is missing.
  if (colon == std::string::npos || colon == 0) return expected;
  uint64_t generation = 0;
  if (const auto why = ReadWhole(std::string_view(text).substr(0, colon), 0, INT32_MAX, generation)) {
    return "--switch " + text + ": the generation " + *why;
  }
  change.generation = static_cast<int32_t>(generation);
  std::string_view rest(text.data() + colon + 1, text.size() - colon - 1);
  if (rest.empty()) return expected;
  while (!rest.empty()) {
    const size_t comma = rest.find(',');
    const std::string_view item = rest.substr(0, comma);
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    // A comma with nothing after it is refused here; otherwise "5:seg=on," would end the loop and
    // pass as complete.
    if (comma != std::string_view::npos && rest.empty()) return expected;
    bool understood = false;
    for (const Institution i : kInstitutions) {
      const std::string prefix = std::string(Info(i).shortName) + "=";
      std::optional<bool>& set = change.set[Index(i)];
      bool value = false;
      // The !set test refuses an institution named twice: in "5:seg=on,seg=off" the second item
      // matches nothing and the form is reported. An empty item between two commas fails the same
      // way.
      if (item.starts_with(prefix) && !set && ParseOnOff(item.substr(prefix.size()), value)) {
        set = value;
        understood = true;
      }
    }
    if (!understood) return expected;
  }
  return std::nullopt;
}

std::optional<std::string> ParseSwitchChanges(const std::vector<std::string>& texts,
                                              std::vector<SwitchChange>& changes) {
  for (const std::string& text : texts) {
    SwitchChange change;
    if (auto error = ParseSwitchChange(text, change)) return error;
    changes.push_back(change);
  }
  return std::nullopt;
}

std::optional<std::string> CheckSwitchesReached(const std::vector<std::string>& texts,
                                                const std::vector<SwitchChange>& changes, int32_t generations,
                                                const std::string& which) {
  for (size_t i = 0; i < changes.size() && i < texts.size(); ++i) {
    // Texts and changes are paired by index, so both must be in the order given. Generations count
    // from 0, so with 100 of them a change at 99 passes and one at 100 is refused.
    if (changes[i].generation >= generations) {
      return "--switch " + texts[i] + ": generation " + std::to_string(changes[i].generation) +
             " is never reached with " + which + " (generations count from 0)";
    }
  }
  return std::nullopt;
}

void SwitchSchedule::Add(const SwitchChange& change) {
  // upper_bound places a change after those of the same generation, so when two of them set the
  // same institution the one added last wins.
  const auto later =
      std::upper_bound(changes_.begin(), changes_.end(), change.generation,
                       [](int32_t generation, const SwitchChange& c) { return generation < c.generation; });
  changes_.insert(later, change);
}

void SwitchSchedule::Apply(int32_t generation, Switches& switches) {
  while (next_ < changes_.size() && changes_[next_].generation <= generation) {
    const SwitchChange& c = changes_[next_++];
    // A change from an earlier generation is passed over, not caught up: with changes at 3 and 5,
    // a first call for generation 5 applies only the second.
    if (c.generation != generation) continue;
    for (const Institution i : kInstitutions) {
      // The condition tests whether the change names the institution, not its value, so an "off"
      // is applied as well.
      if (c.set[Index(i)]) switches[i] = *c.set[Index(i)];
    }
  }
}

}  // namespace vantorel::study

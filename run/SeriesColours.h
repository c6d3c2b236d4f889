#pragma once
// The colours of the series wherever the app draws them, as plain RGB so that code
// without Qt can include this too. Each institution's colour is in its table entry.
#include <array>

#include "Institution.h"

namespace vantorel {

inline constexpr Rgb kAltruistColour{0, 0, 255};  // blue

// Each institution's level series, in the order of the institutions.
inline constexpr PerInstitution<Rgb> kLevelColours = [] {
  PerInstitution<Rgb> colours{};
  for (const Institution i : kInstitutions) colours[Index(i)] = Info(i).colour;
  return colours;
}();

}  // namespace vantorel

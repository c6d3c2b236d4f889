#pragma once
// The colours of the three series wherever they are drawn, as plain RGB so that code
// without Qt can include this too.
#include <array>

#include "Institution.h"

namespace vantorel {

struct Rgb {
  int red;
  int green;
  int blue;
};

inline constexpr Rgb kAltruistColour{0, 0, 255};    // blue
inline constexpr Rgb kSegLevelColour{255, 255, 0};  // yellow
inline constexpr Rgb kTaxRateColour{0, 128, 0};     // green

// Each institution's level series, in the order of the institutions.
inline constexpr std::array<Rgb, kInstitutionCount> kLevelColours = {kSegLevelColour, kTaxRateColour};

}  // namespace vantorel

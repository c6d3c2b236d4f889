#pragma once
// The switches of a sweep as its options give them (SweepGrid::Build): every institution off
// but those named, e.g. SwitchTexts({{Institution::Tax, "on,off"}}).
#include <initializer_list>
#include <string>
#include <utility>

#include "Institution.h"

namespace vantorel::study {

inline PerInstitution<std::string> SwitchTexts(std::initializer_list<std::pair<Institution, const char*>> set = {}) {
  PerInstitution<std::string> switches;
  switches.fill("off");
  for (const auto& [institution, text] : set) switches[Index(institution)] = text;
  return switches;
}

}  // namespace vantorel::study

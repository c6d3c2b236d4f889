#pragma once
// The boxes of a sweep as its options give them (SweepGrid::Build): every institution off
// but those named, e.g. BoxTexts({{Institution::Tax, "on,off"}}).
#include <initializer_list>
#include <string>
#include <utility>

#include "Institution.h"

namespace vantorel::study {

inline PerInstitution<std::string> BoxTexts(std::initializer_list<std::pair<Institution, const char*>> set = {}) {
  PerInstitution<std::string> boxes;
  boxes.fill("off");
  for (const auto& [institution, text] : set) boxes[Index(institution)] = text;
  return boxes;
}

}  // namespace vantorel::study

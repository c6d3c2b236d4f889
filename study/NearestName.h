#pragma once
// The known name closest to a mistyped one, for "did you mean ...?" hints.
#include <string>
#include <vector>

namespace vantorel::study {

// The candidate with the fewest single-character edits from `typed`, if it is close
// enough to be a plausible typo (at most a third of its length); else empty.
std::string NearestName(const std::string& typed, const std::vector<std::string>& candidates);

}  // namespace vantorel::study

#pragma once
// The known name nearest to a mistyped one, for "did you mean ...?" messages.
#include <string>
#include <vector>

namespace vantorel::study {

// The candidate fewest edits away from `typed` (an edit inserts, deletes or replaces a
// character, or swaps two neighbours), if it is at most a third of the typed length away;
// otherwise empty. Of equally near candidates the first is taken.
std::string NearestName(const std::string& typed, const std::vector<std::string>& candidates);

}  // namespace vantorel::study

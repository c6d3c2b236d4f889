/*
 * Picks the candidate with the smallest edit distance to the typed name, within a limit that grows
 * with its length.
 */
#include "NearestName.h"

#include <algorithm>
#include <numeric>

namespace vantorel::study {
namespace {

size_t EditDistance(const std::string& a, const std::string& b) {
  std::vector<size_t> row(b.size() + 1);
  std::iota(row.begin(), row.end(), size_t{0});
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
      // Before this line row[j] still belongs to the previous prefix of a, and diagonal is that
      // row's entry at j - 1.
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

std::string NearestName(const std::string& typed, const std::vector<std::string>& candidates) {
  std::string best;
  // Seven typed characters give a limit of 3, so at most 2 edits pass; on a tie the earlier
  // candidate stays.
  size_t bestDistance = typed.size() / 3 + 1;
  for (const std::string& candidate : candidates) {
    const size_t distance = EditDistance(typed, candidate);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = candidate;
    }
  }
  return best;
}

}  // namespace vantorel::study

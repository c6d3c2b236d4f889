/*
 * Turns text such as "1,3-5" into the set of runs 1, 3, 4 and 5, item by item between commas.
 * After a refusal the selection may hold the items read before the bad one, so it should be used
 * only when Parse returns nothing.
 */
#include "RunSelection.h"

#include <charconv>
#include <string_view>

namespace vantorel::pictures {
namespace {

bool ReadRun(std::string_view text, int32_t& run) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), run);
  // The number must fill the whole text, so "3x" is refused, as is an empty item such as a
  // trailing comma leaves.
  return ec == std::errc() && end == text.data() + text.size() && !text.empty() && run >= 0;
}

}  // namespace

std::optional<std::string> RunSelection::Parse(const std::string& text, RunSelection& selection) {
  selection = RunSelection();
  if (text.empty()) return std::nullopt;
  selection.all_ = false;
  std::string_view rest = text;
  while (true) {
    const size_t comma = rest.find(',');
    const std::string_view item = rest.substr(0, comma);
    const size_t dash = item.find('-');
    int32_t first = 0, last = 0;
    const bool ok = dash == std::string_view::npos
                        ? ReadRun(item, first) && (last = first, true)
                        : ReadRun(item.substr(0, dash), first) && ReadRun(item.substr(dash + 1), last) && first <= last;
    if (!ok) return "--runs " + text + ": expected run numbers and ranges, e.g. 1,3-5";
    // The limit holds for each range by itself: 0-99999 passes, 0-100000 does not.
    if (last - first >= 100000) return "--runs " + text + ": a range of more runs than a picture can hold";
    for (int32_t r = first; r <= last; ++r) selection.runs_.insert(r);
    if (comma == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(comma + 1);
  }
}

}  // namespace vantorel::pictures

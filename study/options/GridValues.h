#pragma once
// The values one option takes in a sweep: a comma list whose items are single values or
// ranges START:END:STEP, or a list of on and off.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantorel::study {

inline constexpr int64_t kMaxValuesPerOption = 1000000;

// Expands the grid text of a numeric option into the texts of its values, in order.
// Ranges step exactly in decimal: the k-th value is START + k * STEP computed on the
// decimal digits as written, so 0:0.3:0.05 gives 0.15 exactly as if it had been typed,
// and END is included exactly when END - START is a whole multiple of STEP. `whole`
// options take whole numbers only (see WholeNumber.h; a falling range's step has a minus
// sign). On failure returns a one-line message naming `flag` and, in a list, the item.
// `from`, if given, receives the list item that each value comes from.
std::optional<std::string> ExpandNumbers(const std::string& flag, bool whole, const std::string& text,
                                         std::vector<std::string>& values, std::vector<std::string>* from = nullptr);

// Expands a list of on and off; each may be listed once.
std::optional<std::string> ExpandOnOff(const std::string& flag, const std::string& text, std::vector<bool>& values);

// When `text` has a comma between two digits, as in 0,05, a hint to add to a message about
// it, saying that the comma separates list items; otherwise empty.
std::string CommaHint(const std::string& text);

}  // namespace vantorel::study

/*
 * Sorts group indices by the groups' keys, leaving the groups themselves in place. GroupOrder
 * compares keys column by column through ValueBefore, which follows a listed order if the column
 * has one and KeyValueBefore otherwise.
 */
#include "GroupOrder.h"

#include <algorithm>
#include <numeric>

#include "ColumnKinds.h"

namespace vantorel::tables {

bool KeyValueBefore(const std::string& a, const std::string& b) {
  double x = 0, y = 0;
  const bool xNumber = ParseNumber(a, x), yNumber = ParseNumber(b, y);
  // Equal numbers written differently, such as 0.1 and 0.10, fall through to the text comparison,
  // so distinct keys never tie.
  if (xNumber && yNumber && x != y) return x < y;
  if (xNumber != yNumber) return xNumber;
  return a < b;
}

bool ValueBefore(const std::string& a, const std::string& b, const std::vector<std::string>* listed) {
  if (listed == nullptr) return KeyValueBefore(a, b);
  // A value that is not listed is found at the end, so it comes after the listed ones and ties
  // with others like it.
  return std::find(listed->begin(), listed->end(), a) < std::find(listed->begin(), listed->end(), b);
}

std::vector<size_t> GroupOrder(const RowGroups& groups, const ListedOrder& listed) {
  std::vector<size_t> order(groups.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const auto& x = groups.Key(a);
    const auto& y = groups.Key(b);
    for (size_t i = 0; i < x.size(); ++i) {
      const std::vector<std::string>* order = i < listed.size() ? listed[i] : nullptr;
      // The first column that differs decides; groups that tie in every column keep the order in
      // which they were first seen.
      if (ValueBefore(x[i], y[i], order)) return true;
      if (ValueBefore(y[i], x[i], order)) return false;
    }
    return false;
  });
  return order;
}

}  // namespace vantorel::tables

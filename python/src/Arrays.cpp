/*
 * Splits a CSV header at its commas into column names, dropping newlines; an empty header gives
 * one empty name.
 */
#include "Arrays.h"

namespace vantorel::python {

std::vector<std::string> HeaderNames(const std::string& header) {
  std::vector<std::string> names(1);
  for (const char ch : header) {
    if (ch == ',') {
      names.emplace_back();
    } else if (ch != '\n') {
      names.back() += ch;
    }
  }
  return names;
}

}  // namespace vantorel::python

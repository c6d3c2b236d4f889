/*
 * Turns numbers into text with std::to_chars, which ignores the locale, and appends it to the
 * caller's string.
 */
#include "NumberFormat.h"

#include <charconv>

namespace vantorel {

void AppendDouble(std::string& out, double value) {
  // The longest shortest form takes 24 characters, as in -2.2250738585072014e-308.
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

void AppendInt(std::string& out, int64_t value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

std::string FormatDouble(double value) {
  std::string text;
  AppendDouble(text, value);
  return text;
}

}  // namespace vantorel

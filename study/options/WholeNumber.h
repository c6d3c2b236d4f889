#pragma once
// Whole numbers as every option reads them: decimal digits and nothing else. Leading zeros
// are read as decimal ("010" is 10); a sign, a space, a point, an exponent or a base prefix
// make the text no whole number ("+2", "-2", " 2", "2.0", "1e3" and "0x2" are all refused).
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantorel::study {

// True when `text` is one or more decimal digits and nothing else.
constexpr bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (const char ch : text) {
    if (ch < '0' || ch > '9') return false;
  }
  return true;
}

// Reads `text` into `value`: false unless it is all digits and the number fits in T.
template <typename T>
bool ParseWhole(std::string_view text, T& value) {
  if (!AllDigits(text)) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

// The most characters of a value that a message repeats: a longer value is cut, with "…".
constexpr size_t kShownLength = 60;

// `text` cut to kShownLength bytes (not inside a UTF-8 character), with "…" when cut.
inline std::string Cut(std::string_view text) {
  if (text.size() <= kShownLength) return std::string(text);
  size_t end = kShownLength;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return std::string(text.substr(0, end)) + "…";
}

// `text` as a message shows a value: in quotes when it is empty or has a space, which the
// message would hide, and cut when long.
inline std::string Shown(std::string_view text) {
  const bool hidden = text.empty() || text.find_first_of(" \t\n") != std::string_view::npos;
  return hidden ? "'" + Cut(text) + "'" : Cut(text);
}

// Reads `text` as a whole number from `least` to `most`. On failure returns what the value
// must be, to follow "FLAG TEXT: " in a message.
inline std::optional<std::string> ReadWhole(std::string_view text, uint64_t least, uint64_t most, uint64_t& value) {
  const std::string range = "a whole number from " + std::to_string(least) + " to " + std::to_string(most);
  if (!AllDigits(text)) return "must be " + range + ", in decimal digits only";
  if (!ParseWhole(text, value) || value < least || value > most) return "must be " + range;
  return std::nullopt;
}

}  // namespace vantorel::study

#pragma once
// Reading a whole number that must fill the text: "12" is one, "12x", "1.5" and "" are not.
#include <charconv>
#include <string_view>

namespace vantorel::study {

template <typename T>
bool ParseWhole(std::string_view text, T& value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

}  // namespace vantorel::study

#include "GridValues.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <utility>

#include "WholeNumber.h"

namespace vantorel::study {
namespace {

using Int128 = __int128;

// A decimal number as written: mantissa × 10^exponent.
struct Decimal {
  Int128 mantissa = 0;
  int exponent = 0;
};

constexpr int kMaxDigits = 36;  // well inside the 38 decimal digits of a 128-bit integer

// Reads [-]digits[.digits][(e|E)[+-]digits] with at least one digit in the mantissa: a
// number as a single value is read (std::from_chars), so no plus sign and no spaces.
bool ParseDecimal(std::string_view text, Decimal& d) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && text[i] == '-') negative = text[i++] == '-';
  int digits = 0;
  int significant = 0;
  int fraction = 0;
  bool point = false;
  Int128 mantissa = 0;
  for (; i < text.size(); ++i) {
    const char ch = text[i];
    if (ch == '.' && !point) {
      point = true;
      continue;
    }
    if (ch < '0' || ch > '9') break;
    ++digits;
    if (point) ++fraction;
    if (mantissa == 0 && ch == '0') continue;
    if (++significant > kMaxDigits) return false;
    mantissa = mantissa * 10 + (ch - '0');
  }
  if (digits == 0) return false;
  int exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool negativeExponent = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negativeExponent = text[i++] == '-';
    const char* first = text.data() + i;
    const char* last = text.data() + text.size();
    const auto [end, ec] = std::from_chars(first, last, exponent);
    if (ec != std::errc() || end != last || first == last || *first == '-' || exponent > 400) return false;
    if (negativeExponent) exponent = -exponent;
    i = text.size();
  }
  if (i != text.size()) return false;
  d.mantissa = negative ? -mantissa : mantissa;
  d.exponent = exponent - fraction;
  return true;
}

// Brings `d` to `exponent` (not above its own); false if the mantissa would overflow.
bool Rescale(Decimal& d, int exponent) {
  static constexpr Int128 kLimit = Int128(1000000000000000000) * Int128(10000000000000000000u);  // 10^37
  for (; d.exponent > exponent; --d.exponent) {
    if (d.mantissa >= kLimit || d.mantissa <= -kLimit) return false;
    d.mantissa *= 10;
  }
  return true;
}

std::string ToText(Int128 value) {
  if (value == 0) return "0";
  const bool negative = value < 0;
  std::string digits;
  while (value != 0) {
    const int digit = static_cast<int>(value % 10);
    digits.insert(digits.begin(), static_cast<char>('0' + (negative ? -digit : digit)));
    value /= 10;
  }
  return negative ? "-" + digits : digits;
}

// The parts of `text` between separators, each with where it starts in the text.
std::vector<std::pair<size_t, std::string>> Split(const std::string& text, char separator) {
  std::vector<std::pair<size_t, std::string>> parts;
  size_t start = 0;
  for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1) {
    parts.emplace_back(start, text.substr(start, at - start));
  }
  parts.emplace_back(start, text.substr(start));
  return parts;
}

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

// The digits before and after the comma at `at` in `text`, as [first, at) and (at, last).
void DigitsAround(const std::string& text, size_t at, size_t& first, size_t& last) {
  first = at;
  while (first > 0 && IsDigit(text[first - 1])) --first;
  last = at + 1;
  while (last < text.size() && IsDigit(text[last])) ++last;
}

// True when `text` has a comma at `at` that may have been meant as a decimal point: between
// two runs of digits, neither of which belongs to a number that already has a point.
bool DecimalLikeComma(const std::string& text, size_t at) {
  if (at >= text.size() || text[at] != ',') return false;
  size_t first = 0;
  size_t last = 0;
  DigitsAround(text, at, first, last);
  return first < at && last > at + 1 && (first == 0 || text[first - 1] != '.') &&
         (last == text.size() || text[last] != '.');
}

// The hint for the decimal-like comma at `at`.
std::string HintAt(const std::string& text, size_t at) {
  size_t first = 0;
  size_t last = 0;
  DigitsAround(text, at, first, last);
  const std::string before = text.substr(first, at - first);
  const std::string after = text.substr(at + 1, last - at - 1);
  return " (the comma in " + before + "," + after + " separates two list items; a decimal takes a point: " + before +
         "." + after + ")";
}

// A range's start, end or step, read as the option reads a single value: a whole number
// in decimal digits (the step may have a minus sign, for a falling range) or a decimal.
bool ParseRangePart(const std::string& text, bool whole, bool step, Decimal& d) {
  if (!whole) return ParseDecimal(text, d);
  const bool negative = step && text.starts_with('-');
  int64_t value = 0;
  if (!ParseWhole(std::string_view(text).substr(negative ? 1 : 0), value)) return false;
  d = Decimal{negative ? -value : value, 0};
  return true;
}

// Appends the values of the range `item`; on failure returns why.
std::optional<std::string> ExpandRange(bool whole, const std::string& item, std::vector<std::string>& values) {
  const auto parts = Split(item, ':');
  if (parts.size() != 3) return "a range is START:END:STEP";
  Decimal start, end, step;
  if (!ParseRangePart(parts[0].second, whole, false, start) || !ParseRangePart(parts[1].second, whole, false, end) ||
      !ParseRangePart(parts[2].second, whole, true, step)) {
    return whole ? "the start and end must be whole numbers in decimal digits, the step too (with a minus sign "
                   "for a falling range)"
                 : "the start, end and step must be numbers";
  }
  const int exponent = std::min({start.exponent, end.exponent, step.exponent});
  if (!Rescale(start, exponent) || !Rescale(end, exponent) || !Rescale(step, exponent)) {
    return "the start, end and step differ too much in scale to be stepped exactly";
  }
  if (step.mantissa == 0) return "the step must not be 0";
  const Int128 span = end.mantissa - start.mantissa;
  if ((span > 0 && step.mantissa < 0) || (span < 0 && step.mantissa > 0)) {
    return "the step must have the sign of END - START";
  }
  const Int128 count = span / step.mantissa + 1;
  if (count + static_cast<Int128>(values.size()) > kMaxValuesPerOption) {
    return "more than " + std::to_string(kMaxValuesPerOption) + " values";
  }
  for (Int128 k = 0; k < count; ++k) {
    std::string text = ToText(start.mantissa + k * step.mantissa);
    if (exponent != 0) text += "e" + std::to_string(exponent);
    values.push_back(std::move(text));
  }
  return std::nullopt;
}

}  // namespace

std::string CommaHint(const std::string& text) {
  for (size_t at = text.find(','); at != std::string::npos; at = text.find(',', at + 1)) {
    if (DecimalLikeComma(text, at)) return HintAt(text, at);
  }
  return {};
}

std::optional<std::string> ExpandNumbers(const std::string& flag, bool whole, const std::string& text,
                                         std::vector<std::string>& values, std::vector<std::string>* from) {
  values.clear();
  if (from != nullptr) from->clear();
  if (text.empty()) return flag + ": no values given";
  const auto items = Split(text, ',');
  for (const auto& [at, item] : items) {
    if (item.empty()) return flag + " " + text + ": an empty item in the list";
    std::optional<std::string> why;
    if (item.find(':') != std::string::npos) {
      why = ExpandRange(whole, item, values);
    } else if (static_cast<int64_t>(values.size()) >= kMaxValuesPerOption) {
      why = "more than " + std::to_string(kMaxValuesPerOption) + " values";
    } else {
      values.push_back(item);
    }
    if (why) {
      if (items.size() == 1) return flag + " " + text + ": " + *why;
      // Name the item, and point at a comma beside it that may have been meant as a point.
      const size_t after = at + item.size();
      const std::string hint = DecimalLikeComma(text, after)              ? HintAt(text, after)
                               : at > 0 && DecimalLikeComma(text, at - 1) ? HintAt(text, at - 1)
                                                                          : std::string();
      return flag + " " + text + ": in " + item + ", " + *why + hint;
    }
    if (from != nullptr) from->resize(values.size(), item);
  }
  return std::nullopt;
}

std::optional<std::string> ExpandOnOff(const std::string& flag, const std::string& text, std::vector<bool>& values) {
  values.clear();
  if (text.empty()) return flag + ": no values given";
  for (const auto& [at, item] : Split(text, ',')) {
    if (item != "on" && item != "off") return flag + " " + text + ": must be on, off or a list of them";
    if (std::find(values.begin(), values.end(), item == "on") != values.end()) {
      return flag + " " + text + ": " + item + " appears twice";
    }
    values.push_back(item == "on");
  }
  return std::nullopt;
}

}  // namespace vantorel::study

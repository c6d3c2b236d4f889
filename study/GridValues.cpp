/*
 * Expands an option's text, a comma-separated list whose number items may be START:END:STEP
 * ranges, into single values. Ranges are stepped in exact decimal arithmetic on 128-bit integers,
 * since adding a step such as 0.1 in binary floating point would drift and could miss the end.
 * ExpandRange parses the three numbers, brings them to one exponent and writes each value back as
 * text.
 */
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

// Reads [+-]digits[.digits][(e|E)[+-]digits] with at least one digit in the mantissa.
bool ParseDecimal(std::string_view text, Decimal& d) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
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
    // Leading zeros do not use up the digit limit, but they are counted in digits and fraction
    // above: 0.001 gives mantissa 1 and fraction 3.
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
    // from_chars takes a minus sign itself, so without the test for it 1e+-5 would pass. The bound
    // of 400 keeps the later scaling loops short.
    if (ec != std::errc() || end != last || first == last || *first == '-' || exponent > 400) return false;
    if (negativeExponent) exponent = -exponent;
    i = text.size();
  }
  if (i != text.size()) return false;
  d.mantissa = negative ? -mantissa : mantissa;
  // 2.5e-1 is read as mantissa 25 with one fraction digit, so its exponent is -1 - 1 = -2.
  d.exponent = exponent - fraction;
  return true;
}

// Brings `d` to `exponent` (not above its own); false if the mantissa would overflow.
bool Rescale(Decimal& d, int exponent) {
  static constexpr Int128 kLimit = Int128(1000000000000000000) * Int128(10000000000000000000u);  // 10^37
  for (; d.exponent > exponent; --d.exponent) {
    // A mantissa below 10^37 stays below 10^38 after the multiplication, which fits in 128 bits.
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
    // The remainder has the sign of the value, so digits of a negative number are turned round one
    // at a time and the value itself is never negated.
    const int digit = static_cast<int>(value % 10);
    digits.insert(digits.begin(), static_cast<char>('0' + (negative ? -digit : digit)));
    value /= 10;
  }
  return negative ? "-" + digits : digits;
}

// Keeps empty parts, so "1,,2" gives three and "1," gives two; the callers rely on this to refuse
// a stray comma.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1) {
    parts.push_back(text.substr(start, at - start));
  }
  parts.push_back(text.substr(start));
  return parts;
}

std::optional<std::string> ExpandRange(const std::string& flag, bool whole, const std::string& item,
                                       std::vector<std::string>& values) {
  const auto fail = [&](const std::string& why) { return flag + " " + item + ": " + why; };
  const std::vector<std::string> parts = Split(item, ':');
  if (parts.size() != 3) return fail("a range is START:END:STEP");
  Decimal start, end, step;
  for (const auto& [text, d] : {std::pair<const std::string&, Decimal&>{parts[0], start}, {parts[1], end},
                                {parts[2], step}}) {
    if (whole) {
      int64_t value = 0;
      if (!ParseWhole(text, value)) return fail("the start, end and step must be whole numbers");
      // d refers to start, end or step, so this fills the variable declared above.
      d = Decimal{value, 0};
    } else if (!ParseDecimal(text, d)) {
      return fail("the start, end and step must be numbers");
    }
  }
  // The smallest exponent is the finest scale, at which all three are whole: 0:1:0.25 becomes 0,
  // 100 and 25 at exponent -2.
  const int exponent = std::min({start.exponent, end.exponent, step.exponent});
  if (!Rescale(start, exponent) || !Rescale(end, exponent) || !Rescale(step, exponent)) {
    return fail("the start, end and step differ too much in scale to be stepped exactly");
  }
  if (step.mantissa == 0) return fail("the step must not be 0");
  const Int128 span = end.mantissa - start.mantissa;
  if ((span > 0 && step.mantissa < 0) || (span < 0 && step.mantissa > 0)) {
    return fail("the step must have the sign of END - START");
  }
  // Division drops the remainder, so END is included only when a step lands on it: 0:1:0.25 gives
  // 100 / 25 + 1 = 5 values, while 0:1:0.3 gives 10 / 3 + 1 = 4 and stops at 0.9. Equal START and
  // END give one value, whatever the step's sign.
  const Int128 count = span / step.mantissa + 1;
  // Counts the values of earlier items too, and comes before the loop so that a huge range is
  // refused without being built.
  if (count + static_cast<Int128>(values.size()) > kMaxValuesPerOption) {
    return fail("more than " + std::to_string(kMaxValuesPerOption) + " values");
  }
  for (Int128 k = 0; k < count; ++k) {
    std::string text = ToText(start.mantissa + k * step.mantissa);
    // The exponent is written out rather than a decimal point: 25 at exponent -2 becomes 25e-2.
    if (exponent != 0) text += "e" + std::to_string(exponent);
    values.push_back(std::move(text));
  }
  return std::nullopt;
}

}  // namespace

// Returns an error message, or nothing on success. After an error, values may still hold the items
// expanded before it.
std::optional<std::string> ExpandNumbers(const std::string& flag, bool whole, const std::string& text,
                                         std::vector<std::string>& values) {
  values.clear();
  if (text.empty()) return flag + ": no values given";
  for (const std::string& item : Split(text, ',')) {
    if (item.empty()) return flag + " " + text + ": an empty item in the list";
    if (item.find(':') != std::string::npos) {
      if (auto error = ExpandRange(flag, whole, item, values)) return error;
    } else {
      if (static_cast<int64_t>(values.size()) >= kMaxValuesPerOption) {
        return flag + ": more than " + std::to_string(kMaxValuesPerOption) + " values";
      }
      // A single item is passed on as typed; neither its form nor `whole` is checked here.
      values.push_back(item);
    }
  }
  return std::nullopt;
}

std::optional<std::string> ExpandOnOff(const std::string& flag, const std::string& text, std::vector<bool>& values) {
  values.clear();
  if (text.empty()) return flag + ": no values given";
  for (const std::string& item : Split(text, ',')) {
    // An empty item, as in "on,", is refused here as well.
    if (item != "on" && item != "off") return flag + " " + text + ": must be on, off or a list of them";
    values.push_back(item == "on");
  }
  return std::nullopt;
}

}  // namespace vantorel::study

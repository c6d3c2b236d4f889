// Whole numbers are decimal digits and nothing else; leading zeros are decimal.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "WholeNumber.h"

namespace vantorel::study {
namespace {

TEST(WholeNumber, OnlyDecimalDigitsAreRead) {
  struct Case {
    std::string text;
    bool read;
    // Compared only when the text is read; the 0 in the refused rows is a filler.
    uint64_t value;
  };
  const std::vector<Case> cases = {
      {"0", true, 0},
      {"12", true, 12},
      {"010", true, 10},
      {"0007", true, 7},
      {"18446744073709551615", true, UINT64_MAX},
      {"18446744073709551616", false, 0},
      {"", false, 0},
      {"+2", false, 0},
      {"-2", false, 0},
      {"-0", false, 0},
      {" 2", false, 0},
      {"2 ", false, 0},
      {"2.0", false, 0},
      {"1e3", false, 0},
      {"0x2", false, 0},
      {"0b1", false, 0},
      {"2_000", false, 0},
  };
  for (const Case& c : cases) {
    uint64_t value = 0;
    EXPECT_EQ(ParseWhole(c.text, value), c.read) << c.text;
    if (c.read) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
  // The limit follows the type of the target: 2^31 - 1 fits an int32_t, and one more is refused
  // although the same text would fit the 64-bit value above.
  int32_t small = 0;
  EXPECT_TRUE(ParseWhole("2147483647", small));
  EXPECT_FALSE(ParseWhole("2147483648", small));
}

TEST(WholeNumber, ReadWholeSaysWhatTheValueMustBe) {
  uint64_t value = 0;
  EXPECT_FALSE(ReadWhole("05", 1, 9, value));
  EXPECT_EQ(value, 5u);
  EXPECT_EQ(ReadWhole("0", 1, 9, value).value_or(""), "must be a whole number from 1 to 9");
  EXPECT_EQ(ReadWhole("10", 1, 9, value).value_or(""), "must be a whole number from 1 to 9");
  // A number too large even for 64 bits gets the same words as 10, since it is made of digits and
  // merely out of range. Only text with other characters, such as "0x5", is told about decimal
  // digits.
  EXPECT_EQ(ReadWhole("99999999999999999999", 1, 9, value).value_or(""), "must be a whole number from 1 to 9");
  EXPECT_EQ(ReadWhole("0x5", 1, 9, value).value_or(""), "must be a whole number from 1 to 9, in decimal digits only");
  EXPECT_EQ(Shown("5"), "5");
  // Quotes appear where the text would be hard to see in a message, as with a leading space or
  // nothing at all, and plain "5" stays bare.
  EXPECT_EQ(Shown(" 5"), "' 5'");
  EXPECT_EQ(Shown(""), "''");
}

}  // namespace
}  // namespace vantorel::study

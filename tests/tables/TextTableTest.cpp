// Numbers to a chosen number of significant digits, as tables print them.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TextTable.h"

namespace vantorel::tables {
namespace {

// Compares the exact text SignificantNumber gives for a value and a digit count, covering
// rounding, zero, negative values and both fixed and exponent form.
TEST(SignificantNumber, KeepsTrailingZerosSoThatAColumnReadsAlike) {
  struct Case {
    double value;
    int digits;
    const char* text;
  };
  // Digits are counted after rounding: 0.99996 to 4 digits becomes 1.000, not 1.0000. Digits
  // before the point are not rounded away, so 123456.7 to 3 digits stays 123457.
  const Case cases[] = {
      {0.51, 4, "0.5100"},      {0.58333333, 4, "0.5833"}, {0.029550479, 4, "0.02955"},
      {-0.10519, 4, "-0.1052"}, {2750.5, 4, "2750"},       {123456.7, 3, "123457"},
      {0, 3, "0.00"},           {0.99996, 4, "1.000"},     {-0.00001, 2, "-1.0e-05"},
      {-0.0004, 1, "-0.0004"},  {-0.00004, 1, "-4e-05"},   {1e16, 3, "1.00e+16"},
      {0.5, 1, "0.5"},          {-0.04, 1, "-0.04"},
  };
  for (const Case& c : cases) EXPECT_EQ(tables::SignificantNumber(c.value, c.digits), c.text) << c.value;
}

}  // namespace
}  // namespace vantorel::tables

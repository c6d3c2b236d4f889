// The numbers every CSV file and message writes: a change of form here changes every output.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <limits>
#include <string>

#include "NumberFormat.h"

namespace vantorel {
namespace {

TEST(NumberFormat, DoublesAreTheShortestTextThatReadsBack) {
  struct Case {
    double value;
    std::string text;
  };
  const Case cases[] = {
      {0.0, "0"},
      {2.0, "2"},
      {-0.5, "-0.5"},
      {0.1, "0.1"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1e-7, "1e-07"},
      {1e22, "1e+22"},
      {123456789012.0, "123456789012"},
      {std::numeric_limits<double>::denorm_min(), "5e-324"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatDouble(c.value), c.text);
    double back = 0.0;
    // Exact equality after reading the text back shows that no digit needed was dropped. The sum
    // 0.1 + 0.2 needs all 17 digits, since 0.3 reads back as a different double.
    std::from_chars(c.text.data(), c.text.data() + c.text.size(), back);
    EXPECT_EQ(back, c.value) << c.text;
  }
}

TEST(NumberFormat, AppendsToWhatIsAlreadyThere) {
  std::string row = "x,";
  // The smallest int64_t has no positive counterpart, so a formatter that negates first would
  // overflow on it.
  AppendInt(row, std::numeric_limits<int64_t>::min());
  row += ',';
  AppendDouble(row, 0.25);
  EXPECT_EQ(row, "x,-9223372036854775808,0.25");
}

}  // namespace
}  // namespace vantorel

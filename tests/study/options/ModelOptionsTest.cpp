// The model options every front end offers: defaults, reading values, and messages that
// name the option rather than the field.
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ModelOptions.h"

namespace vantorel::study {
namespace {

// The tests look options up by flag and run texts through the two readers: one takes a single
// value into its field, the other takes a whole set of texts and also refuses parameters that
// cannot run together. Results are read back through FieldValue, so no test needs to know which
// field an option fills. The lookup returns a reference into the option table itself, which one
// test relies on to compute an index, and it throws for an unknown flag.
const ModelOption& Option(const std::string& flag) {
  for (const ModelOption& option : ModelOptions()) {
    if (flag == option.flag) return option;
  }
  throw std::invalid_argument(flag);
}

TEST(ModelOptions, TheDefaultTextsReadBackAsTheDefaultParameters) {
  RunParameters p;
  // Without these changes, a field that the reader left untouched would already equal its default
  // and the comparison below would pass unnoticed.
  p.agentCount = p.generations = 1;
  p.mutationRate = p.warProbability = 0.5;
  ASSERT_FALSE(ReadModelValues(DefaultModelTexts(), p));
  const RunParameters defaults;
  for (const ModelOption& option : ModelOptions()) {
    EXPECT_EQ(FieldValue(option, p), FieldValue(option, defaults)) << option.flag;
  }
}

TEST(ModelOptions, ValuesAreReadWholeOrRefusedNamingTheOption) {
  struct Case {
    std::string flag;
    std::string text;
    double value;         // read into the field
    std::string refusal;  // empty: accepted
  };
  // The range is tested on both sides of its upper end: 2147483647 is accepted and 2147483648 is
  // refused. That refusal lacks the words about decimal digits, since the text is well formed and
  // merely too large.
  const std::vector<Case> cases = {
      {"--agents", "120", 120, ""},
      {"--agents", "0120", 120, ""},  // leading zeros: decimal
      {"--generations", "2147483647", 2147483647, ""},
      {"--war", "1e-3", 0.001, ""},
      {"--benefit", "-2", -2, ""},
      {"--migration", "-0", 0, ""},
      {"--agents", "2.5", 0, "--agents 2.5: must be a whole number from 0 to 2147483647, in decimal digits only"},
      {"--agents", "abc", 0, "--agents abc: must be a whole number from 0 to 2147483647, in decimal digits only"},
      {"--agents", "-3", 0, "--agents -3: must be a whole number from 0 to 2147483647, in decimal digits only"},
      {"--agents", "+3", 0, "--agents +3: must be a whole number from 0 to 2147483647, in decimal digits only"},
      {"--agents", "0x3", 0, "--agents 0x3: must be a whole number from 0 to 2147483647, in decimal digits only"},
      {"--agents", "", 0, "--agents '': must be a whole number from 0 to 2147483647, in decimal digits only"},
      {"--generations", "2147483648", 0, "--generations 2147483648: must be a whole number from 0 to 2147483647"},
      {"--groups", "12 ", 0, "--groups '12 ': must be a whole number from 0 to 2147483647, in decimal digits only"},
      {"--war", "x", 0, "--war x: must be a number"},
      {"--war", "0.5x", 0, "--war 0.5x: must be a number"},
      {"--war", "+0.5", 0, "--war +0.5: must be a number"},
      {"--war", "0,5", 0,
       "--war 0,5: must be a number (the comma in 0,5 separates two list items; a decimal takes a point: 0.5)"},
      {"--migration", "", 0, "--migration '': must be a number"},
  };
  for (const Case& c : cases) {
    RunParameters p;
    std::string error;
    const bool read = ParseModelValue(Option(c.flag), c.text, p, error);
    EXPECT_EQ(read, c.refusal.empty()) << c.flag << " " << c.text;
    // `value` is compared only for accepted texts; in the refused cases its 0 is a filler.
    if (read) {
      EXPECT_EQ(FieldValue(Option(c.flag), p), c.value) << c.flag << " " << c.text;
      // Negative zero compares equal to zero, so the check above cannot tell them apart. The sign
      // bit shows that "-0" was stored as plain zero.
      if (c.value == 0) {
        EXPECT_FALSE(std::signbit(FieldValue(Option(c.flag), p))) << c.flag << " " << c.text;
      }
    } else {
      EXPECT_EQ(error, c.refusal);
    }
  }
}

TEST(ModelOptions, ParametersThatCannotRunAreRefusedNamingTheOption) {
  struct Case {
    std::string flag;
    std::string text;
    std::string starts;  // of the message
  };
  // The bounds depend on the other options' defaults: 60 agents is a well-formed count, refused
  // because the default of 20 groups needs at least 4 * 20 = 80.
  const std::vector<Case> cases = {
      {"--agents", "60", "--agents 60: must be at least 4 times the number of groups (80)"},
      {"--war", "1.5", "--war 1.5: must be a number from 0 to 1"},
      {"--initial-altruists", "-0.25", "--initial-altruists -0.25: "},
      {"--baseline", "1", "--baseline 1: must be a finite number greater than the cost"},
      {"--segmentation-cost", "inf", "--segmentation-cost inf: "},
  };
  for (const Case& c : cases) {
    std::vector<std::string> texts = DefaultModelTexts();
    // Subtracting the table's start from the option's address gives its index, and the default
    // texts follow the same order. This holds only while ModelOptions() returns the same array on
    // each call.
    texts[static_cast<size_t>(&Option(c.flag) - ModelOptions().data())] = c.text;
    RunParameters p;
    const auto error = ReadModelValues(texts, p);
    ASSERT_TRUE(error) << c.flag;
    // Only the start of the message is compared, so the cases may stop before the full reason.
    EXPECT_EQ(error->rfind(c.starts, 0), 0u) << *error;
  }
}

}  // namespace
}  // namespace vantorel::study

/*
 * Switch changes given as text, such as "7:seg=off,tax=on", are parsed, checked against the length
 * of the run and then applied generation by generation. Parsing and checking return a refusal or
 * nothing, so a false result means success. The schedule keeps its place as generations pass, so
 * it must be rewound before each run, while the switches it changes belong to the caller.
 */
#include <gtest/gtest.h>

#include "SwitchSchedule.h"

namespace vantorel::study {
namespace {

TEST(SwitchSchedule, ParsesEitherOrBothSwitches) {
  struct Case {
    std::string text;
    int32_t generation;
    // No value means that the change does not mention the institution and leaves its switch as it
    // is, which differs from turning it off.
    std::optional<bool> seg, tax;
  };
  // The institutions may come in either order, and a leading zero does not mean octal: "012" is
  // generation 12.
  for (const Case& c : {Case{"0:seg=on", 0, true, std::nullopt}, Case{"12:tax=off", 12, std::nullopt, false},
                        Case{"7:seg=off,tax=on", 7, false, true}, Case{"7:tax=on,seg=on", 7, true, true},
                        Case{"012:seg=on", 12, true, std::nullopt}}) {
    SwitchChange change;
    EXPECT_FALSE(ParseSwitchChange(c.text, change)) << c.text;
    EXPECT_EQ(change.generation, c.generation);
    EXPECT_EQ(change.set[Index(Institution::Segmentation)], c.seg);
    EXPECT_EQ(change.set[Index(Institution::Tax)], c.tax);
  }
}

TEST(SwitchSchedule, RefusesMalformedChanges) {
  // Naming one institution twice is refused even though each part is well formed. The last text is
  // one past the largest int32_t, so it must be refused and not wrap to a negative generation.
  for (const char* text :
       {"", "5", ":seg=on", "-1:seg=on", "5:", "5:seg", "5:seg=1", "5:seg=on,", "5:seg=on,seg=off", "5:war=on",
        "5x:tax=on", "+1:seg=on", " 1:seg=on", "0x1:seg=on", "1.0:seg=on", "2147483648:seg=on"}) {
    SwitchChange change;
    EXPECT_TRUE(ParseSwitchChange(text, change)) << text;
  }
}

TEST(SwitchSchedule, AChangeNoRunReachesIsRefused) {
  struct Case {
    std::vector<std::string> texts;
    int32_t generations;
    std::string refusal;  // empty: accepted
  };
  const std::vector<Case> cases = {
      {{"0:seg=on", "9:tax=on"}, 10, ""},
      {{"0:seg=on", "10:tax=on"},
       10,
       "--switch 10:tax=on: generation 10 is never reached with W (generations count from 0)"},
      {{"11:seg=on", "10:tax=on"},
       10,
       "--switch 11:seg=on: generation 11 is never reached with W (generations count from 0)"},
      {{"0:seg=on"}, 0, "--switch 0:seg=on: generation 0 is never reached with W (generations count from 0)"},
      {{}, 0, ""},
  };
  for (const Case& c : cases) {
    std::vector<SwitchChange> changes;
    ASSERT_FALSE(ParseSwitchChanges(c.texts, changes));
    // Ten generations are numbered 0 to 9, so 10 is already out of reach. With 11 and 10 both too
    // late, the first in the order given is reported, not the smallest. The texts go in beside the
    // parsed changes so that the refusal can quote what was typed.
    EXPECT_EQ(CheckSwitchesReached(c.texts, changes, c.generations, "W").value_or(""), c.refusal);
  }
}

TEST(SwitchSchedule, AppliesChangesInGenerationOrderAndRewindsPerRun) {
  SwitchSchedule schedule;
  // Generation 5 is added before generation 2, so the order of adding cannot be the order of
  // applying.
  schedule.Add({5, true, std::nullopt});
  schedule.Add({2, std::nullopt, true});
  schedule.Add({5, false, std::nullopt});  // same generation: the later one wins
  for (int run = 0; run < 2; ++run) {
    schedule.Rewind();
    // The switches start afresh in each pass, so the tax seen at generation 2 of the second pass
    // can only come from the rewound schedule.
    Switches switches;
    std::vector<Switches> seen;
    for (int32_t g = 0; g < 7; ++g) {
      schedule.Apply(g, switches);
      seen.push_back(switches);
    }
    EXPECT_EQ(seen[1], (Switches{false, false}));
    EXPECT_EQ(seen[2], (Switches{false, true}));
    // At generation 5 segmentation is turned on and then off, and the tax set at generation 2
    // still holds.
    EXPECT_EQ(seen[5], (Switches{false, true}));
  }
}

}  // namespace
}  // namespace vantorel::study

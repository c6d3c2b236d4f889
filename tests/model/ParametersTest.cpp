/*
 * Checks which run settings ValidateRunParameters refuses and what it reports about them. The
 * single cases start from a default RunParameters, apply a change through a function and inspect
 * the returned problem, where an empty result means accepted. A refusal can be traced to the
 * change only as long as the defaults themselves pass. The limits are tried from both sides, and
 * the last test walks the whole grid of values the panel can select.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "RunParameters.h"

namespace vantorel {
namespace {

// Ordered comparisons with NaN are false, so a range check written as x < 0 || x > 1 would let it
// through. The NaN cases below catch that.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Infinity passes any lower bound, so a check for sign alone would accept it as a benefit or a
// cost.
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(ValidateRunParameters, DefaultsPass) { EXPECT_FALSE(ValidateRunParameters(RunParameters{}).has_value()); }

TEST(ValidateRunParameters, RefusesWhatCannotRunNamingFieldAndValue) {
  // The field name and the value text must match the report exactly. The text is the short form of
  // the number, so 2.0 is expected as 2 and -1.0 as -1.
  struct Case {
    const char* what;
    std::function<void(RunParameters&)> change;
    std::string field;
    std::string value;  // empty: not checked (NaN and infinity)
  };
  const Case cases[] = {
      {"no group", [](RunParameters& p) { p.groupCount = 0; }, "groupCount", "0"},
      {"negative groups", [](RunParameters& p) { p.groupCount = -3; }, "groupCount", "-3"},
      {"groups beyond 16 bits", [](RunParameters& p) { p.groupCount = 40000; }, "groupCount", "40000"},
      {"fewer than 4 per group", [](RunParameters& p) { p.agentCount = 79; }, "agentCount", "79"},
      {"agents beyond 16 bits", [](RunParameters& p) { p.agentCount = 40000; }, "agentCount", "40000"},
      {"negative agents", [](RunParameters& p) { p.agentCount = -400; }, "agentCount", "-400"},
      {"mutationRate above 1", [](RunParameters& p) { p.mutationRate = 1.5; }, "mutationRate", "1.5"},
      {"mutationRate below 0", [](RunParameters& p) { p.mutationRate = -0.001; }, "mutationRate", "-0.001"},
      {"migrationRate above 1", [](RunParameters& p) { p.migrationRate = 1.05; }, "migrationRate", "1.05"},
      {"warProbability below 0", [](RunParameters& p) { p.warProbability = -0.25; }, "warProbability", "-0.25"},
      {"initialAltruistShare above 1", [](RunParameters& p) { p.initialAltruistShare = 2.0; }, "initialAltruistShare",
       "2"},
      {"negative b", [](RunParameters& p) { p.benefit = -1.0; }, "benefit", "-1"},
      {"negative c", [](RunParameters& p) { p.cost = -0.5; }, "cost", "-0.5"},
      {"baseline equal to c", [](RunParameters& p) { p.baseline = 1.0; }, "baseline", "1"},
      {"baseline below c", [](RunParameters& p) { p.baseline = 0.5; }, "baseline", "0.5"},
      {"negative costSeg", [](RunParameters& p) { p.institutionCosts[Index(Institution::Segmentation)] = -0.1; },
       "segmentationCost", "-0.1"},
      {"negative costTax", [](RunParameters& p) { p.institutionCosts[Index(Institution::Tax)] = -0.1; }, "taxCost",
       "-0.1"},
      {"NaN mutationRate", [](RunParameters& p) { p.mutationRate = kNaN; }, "mutationRate", ""},
      {"NaN warProbability", [](RunParameters& p) { p.warProbability = kNaN; }, "warProbability", ""},
      {"infinite b", [](RunParameters& p) { p.benefit = kInf; }, "benefit", ""},
      {"NaN c", [](RunParameters& p) { p.cost = kNaN; }, "cost", ""},
      {"infinite baseline", [](RunParameters& p) { p.baseline = kInf; }, "baseline", ""},
      {"NaN baseline", [](RunParameters& p) { p.baseline = kNaN; }, "baseline", ""},
      {"NaN omega", [](RunParameters& p) { p.omega = kNaN; }, "omega", ""},
      {"infinite costSeg", [](RunParameters& p) { p.institutionCosts[Index(Institution::Segmentation)] = kInf; },
       "segmentationCost", ""},
      {"NaN costTax", [](RunParameters& p) { p.institutionCosts[Index(Institution::Tax)] = kNaN; }, "taxCost", ""},
      {"one group migrating",
       [](RunParameters& p) {
         // Both fields have to change: one group is accepted when nobody migrates, but a positive
         // rate would have no other group to send to. The rate, not the group count, is the field
         // reported.
         p.groupCount = 1;
         p.migrationRate = 0.05;
       },
       "migrationRate", "0.05"},
  };
  for (const Case& c : cases) {
    RunParameters p;
    c.change(p);
    const auto problem = ValidateRunParameters(p);
    // Ends the test when nothing was refused, since the lines below read through problem.
    ASSERT_TRUE(problem.has_value()) << c.what;
    EXPECT_EQ(problem->field, c.field) << c.what;
    if (!c.value.empty()) {
      EXPECT_EQ(problem->value, c.value) << c.what;
    }
    EXPECT_FALSE(problem->allowed.empty()) << c.what;
    const std::string message = problem->Message();
    EXPECT_NE(message.find(c.field), std::string::npos) << c.what << ": " << message;
    // Looks for the reported value, not the expected one, so the NaN and infinity cases are
    // covered as well.
    EXPECT_NE(message.find(problem->value), std::string::npos) << c.what << ": " << message;
  }
}

// These settings sit on or just inside the limits: 80 agents pass where 79 fail, and 32767 pass
// where 40000 fail. A baseline equal to the cost of 1 is refused, while 1.0000000000000002, the
// next double above 1, is enough.
TEST(ValidateRunParameters, AcceptsTheLimitsThemselves) {
  const std::function<void(RunParameters&)> changes[] = {
      [](RunParameters& p) { p.agentCount = 80; },  // exactly 4 per group
      [](RunParameters& p) {
        p.groupCount = 1;
        p.agentCount = 4;
        p.migrationRate = 0.0;
      },
      [](RunParameters& p) {
        p.groupCount = 2;
        p.agentCount = 32767;
      },
      [](RunParameters& p) { p.mutationRate = p.migrationRate = p.warProbability = p.initialAltruistShare = 1.0; },
      [](RunParameters& p) { p.mutationRate = p.migrationRate = p.warProbability = p.initialAltruistShare = 0.0; },
      [](RunParameters& p) { p.benefit = p.cost = 0.0; },
      [](RunParameters& p) { p.baseline = 1.0000000000000002; },
      [](RunParameters& p) { p.generations = 0; },
  };
  for (const auto& change : changes) {
    RunParameters p;
    change(p);
    const auto problem = ValidateRunParameters(p);
    EXPECT_FALSE(problem.has_value()) << (problem ? problem->Message() : "");
  }
}

// Every combination of the panel's list items, each value computed from the item's
// index as the panel computes it, with the panel's fixed edit-box values.
TEST(ValidateRunParameters, EveryCombinationOfThePanelsListsPasses) {
  // Compared with the full product at the end, so a loop that was cut short would show.
  int32_t checked = 0;
  for (int agents = 0; agents <= 22; ++agents) {
    for (int mutationRate = 0; mutationRate <= 5; ++mutationRate) {
      for (int mig = 0; mig <= 6; ++mig) {
        for (int seed = 0; seed <= 4; ++seed) {
          for (int warProbability = 0; warProbability <= 4; ++warProbability) {
            for (int costSeg = 0; costSeg <= 5; ++costSeg) {
              for (int costTax = 0; costTax <= 5; ++costTax) {
                RunParameters p;
                p.groupCount = 20;
                p.generations = 50000;
                p.benefit = 2.0;
                p.cost = 1.0;
                p.omega = 1.0;
                p.baseline = 10.0;
                // Index 7 is out of step with the rest. Indexes 0 to 6 give 140 to 380 in steps of
                // 40, index 7 gives 400, and 8 to 22 give 420 to 980. Even the smallest, 140,
                // leaves 7 members for each of the 20 groups.
                p.agentCount = agents <= 6 ? 140 + 40 * agents : agents == 7 ? 400 : 100 + 40 * agents;
                // Becomes ten to the power of the index: index 3 gives 1000 and a rate of 0.001.
                // Index 0 stands for no mutation, not for 1 / 1.
                long double tens = 1;
                for (int i = 0; i < mutationRate; ++i) tens *= 10;
                p.mutationRate = mutationRate == 0 ? 0.0 : static_cast<double>(1 / tens);
                // The literal is a double first and is widened afterwards, so its rounding error
                // is multiplied too, and the product is rounded to double at the end. Writing
                // 0.05L could give other values than the panel's.
                p.migrationRate = static_cast<double>(mig * static_cast<long double>(0.05));
                // Quarters are exact in binary, so index 4 gives exactly 1.0, the upper limit.
                p.initialAltruistShare = static_cast<double>(seed * static_cast<long double>(0.25));
                p.warProbability = static_cast<double>(warProbability * static_cast<long double>(0.25));
                p.institutionCosts[Index(Institution::Segmentation)] =
                    static_cast<double>(costSeg * static_cast<long double>(0.1));
                p.institutionCosts[Index(Institution::Tax)] =
                    static_cast<double>(costTax * static_cast<long double>(0.1));
                // Parity of two indexes sets each switch, so both states occur with each cost
                // without two more loops.
                p.startingSwitches[Institution::Segmentation] = (costSeg + warProbability) % 2 == 0;
                p.startingSwitches[Institution::Tax] = (costTax + seed) % 2 == 0;
                const auto problem = ValidateRunParameters(p);
                // FAIL leaves the test at the first refusal, which avoids a flood of messages from
                // a grid of 869400 combinations.
                if (problem) FAIL() << problem->Message();
                ++checked;
              }
            }
          }
        }
      }
    }
  }
  EXPECT_EQ(checked, 23 * 6 * 7 * 5 * 5 * 6 * 6);
}

}  // namespace
}  // namespace vantorel

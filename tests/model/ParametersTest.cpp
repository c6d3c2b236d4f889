#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "RunParameters.h"

namespace vantorel {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(ValidateRunParameters, DefaultsPass) { EXPECT_FALSE(ValidateRunParameters(RunParameters{}).has_value()); }

TEST(ValidateRunParameters, RefusesWhatCannotRunNamingFieldAndValue) {
  struct Case {
    const char* what;
    std::function<void(RunParameters&)> change;
    std::string field;
    std::string value;  // empty: not checked (NaN and infinity)
  };
  const Case cases[] = {
      {"no group", [](RunParameters& p) { p.numGroups = 0; }, "numGroups", "0"},
      {"negative groups", [](RunParameters& p) { p.numGroups = -3; }, "numGroups", "-3"},
      {"groups beyond 16 bits", [](RunParameters& p) { p.numGroups = 40000; }, "numGroups", "40000"},
      {"fewer than 4 per group", [](RunParameters& p) { p.numAgents = 79; }, "numAgents", "79"},
      {"agents beyond 16 bits", [](RunParameters& p) { p.numAgents = 40000; }, "numAgents", "40000"},
      {"negative agents", [](RunParameters& p) { p.numAgents = -400; }, "numAgents", "-400"},
      {"mu above 1", [](RunParameters& p) { p.mu = 1.5; }, "mu", "1.5"},
      {"mu below 0", [](RunParameters& p) { p.mu = -0.001; }, "mu", "-0.001"},
      {"migRate above 1", [](RunParameters& p) { p.migRate = 1.05; }, "migRate", "1.05"},
      {"kappa below 0", [](RunParameters& p) { p.kappa = -0.25; }, "kappa", "-0.25"},
      {"seedFreq above 1", [](RunParameters& p) { p.seedFreq = 2.0; }, "seedFreq", "2"},
      {"negative b", [](RunParameters& p) { p.b = -1.0; }, "b", "-1"},
      {"negative c", [](RunParameters& p) { p.c = -0.5; }, "c", "-0.5"},
      {"baseLine equal to c", [](RunParameters& p) { p.baseLine = 1.0; }, "baseLine", "1"},
      {"baseLine below c", [](RunParameters& p) { p.baseLine = 0.5; }, "baseLine", "0.5"},
      {"negative costSeg", [](RunParameters& p) { p.costSeg = -0.1; }, "costSeg", "-0.1"},
      {"negative costTax", [](RunParameters& p) { p.costTax = -0.1; }, "costTax", "-0.1"},
      {"NaN mu", [](RunParameters& p) { p.mu = kNaN; }, "mu", ""},
      {"NaN kappa", [](RunParameters& p) { p.kappa = kNaN; }, "kappa", ""},
      {"infinite b", [](RunParameters& p) { p.b = kInf; }, "b", ""},
      {"NaN c", [](RunParameters& p) { p.c = kNaN; }, "c", ""},
      {"infinite baseLine", [](RunParameters& p) { p.baseLine = kInf; }, "baseLine", ""},
      {"NaN baseLine", [](RunParameters& p) { p.baseLine = kNaN; }, "baseLine", ""},
      {"NaN omega", [](RunParameters& p) { p.omega = kNaN; }, "omega", ""},
      {"infinite costSeg", [](RunParameters& p) { p.costSeg = kInf; }, "costSeg", ""},
      {"NaN costTax", [](RunParameters& p) { p.costTax = kNaN; }, "costTax", ""},
      {"one group migrating",
       [](RunParameters& p) {
         p.numGroups = 1;
         p.migRate = 0.05;
       },
       "migRate", "0.05"},
  };
  for (const Case& c : cases) {
    RunParameters p;
    c.change(p);
    const auto problem = ValidateRunParameters(p);
    ASSERT_TRUE(problem.has_value()) << c.what;
    EXPECT_EQ(problem->field, c.field) << c.what;
    if (!c.value.empty()) {
      EXPECT_EQ(problem->value, c.value) << c.what;
    }
    EXPECT_FALSE(problem->allowed.empty()) << c.what;
    const std::string message = problem->Message();
    EXPECT_NE(message.find(c.field), std::string::npos) << c.what << ": " << message;
    EXPECT_NE(message.find(problem->value), std::string::npos) << c.what << ": " << message;
  }
}

TEST(ValidateRunParameters, AcceptsTheLimitsThemselves) {
  const std::function<void(RunParameters&)> changes[] = {
      [](RunParameters& p) { p.numAgents = 80; },  // exactly 4 per group
      [](RunParameters& p) {
        p.numGroups = 1;
        p.numAgents = 4;
        p.migRate = 0.0;
      },
      [](RunParameters& p) {
        p.numGroups = 2;
        p.numAgents = 32767;
      },
      [](RunParameters& p) { p.mu = p.migRate = p.kappa = p.seedFreq = 1.0; },
      [](RunParameters& p) { p.mu = p.migRate = p.kappa = p.seedFreq = 0.0; },
      [](RunParameters& p) { p.b = p.c = 0.0; },
      [](RunParameters& p) { p.baseLine = 1.0000000000000002; },
      [](RunParameters& p) { p.rounds = 0; },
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
  int32_t checked = 0;
  for (int agents = 0; agents <= 22; ++agents) {
    for (int mu = 0; mu <= 5; ++mu) {
      for (int mig = 0; mig <= 6; ++mig) {
        for (int seed = 0; seed <= 4; ++seed) {
          for (int kappa = 0; kappa <= 4; ++kappa) {
            for (int costSeg = 0; costSeg <= 5; ++costSeg) {
              for (int costTax = 0; costTax <= 5; ++costTax) {
                RunParameters p;
                p.numGroups = 20;
                p.rounds = 50000;
                p.b = 2.0;
                p.c = 1.0;
                p.omega = 1.0;
                p.baseLine = 10.0;
                p.numAgents = agents <= 6 ? 140 + 40 * agents : agents == 7 ? 400 : 100 + 40 * agents;
                long double tens = 1;
                for (int i = 0; i < mu; ++i) tens *= 10;
                p.mu = mu == 0 ? 0.0 : static_cast<double>(1 / tens);
                p.migRate = static_cast<double>(mig * static_cast<long double>(0.05));
                p.seedFreq = static_cast<double>(seed * static_cast<long double>(0.25));
                p.kappa = static_cast<double>(kappa * static_cast<long double>(0.25));
                p.costSeg = static_cast<double>(costSeg * static_cast<long double>(0.1));
                p.costTax = static_cast<double>(costTax * static_cast<long double>(0.1));
                p.segOn = (costSeg + kappa) % 2 == 0;
                p.taxOn = (costTax + seed) % 2 == 0;
                const auto problem = ValidateRunParameters(p);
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

// The nearest known name to a mistyped one: within a third of the typed length, the first
// of equally near names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NearestName.h"

namespace vantorel::study {
namespace {

TEST(NearestName, FindsTheFewestEditsWithinAThirdOfTheTypedLength) {
  const std::vector<std::string> options{"--agents", "--groups", "--migration", "--war",  "--runs",
                                         "--rng",    "--output", "--per-group", "--every"};
  struct Case {
    std::string typed;
    std::string nearest;  // empty: none near enough
  };
  const std::vector<Case> cases = {
      {"--migrtion", "--migration"},   // a letter left out
      {"--mgiration", "--migration"},  // two neighbours swapped: one edit
      {"--migrationn", "--migration"},
      {"--outptu", "--output"},
      {"--per-grup", "--per-group"},
      {"--agent", "--agents"},
      {"--runs", "--runs"},  // known: nearest is itself
      {"--rnu", "--rng"},    // --rng and --runs both 1 edit away: the first listed
      {"--wart", "--war"},
      {"--seed", ""},
      {"--colour", ""},
      {"", ""},
      {"abc", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(NearestName(c.typed, options), c.nearest) << c.typed;
}

TEST(NearestName, AThirdOfTheLengthIsTheLimit) {
  // 6 characters: 2 edits are near enough, 3 are not.
  EXPECT_EQ(NearestName("abcdef", {"abcxyf"}), "abcxyf");
  EXPECT_EQ(NearestName("abcdef", {"axyzef"}), "");
  EXPECT_EQ(NearestName("ab", {"ab", "ac"}), "ab");
  EXPECT_EQ(NearestName("ab", {"ac"}), "");
  EXPECT_EQ(NearestName("abc", {}), "");
}

}  // namespace
}  // namespace vantorel::study

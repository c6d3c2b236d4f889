#pragma once
// Small builders shared by the model tests: agents with a name tag, groups of given
// types, worlds of given sizes, and helpers to count and steer draws of the stream.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <vector>

#include "Group.h"
#include "RandomStream.h"
#include "World.h"

namespace vantorel::testing {

constexpr int32_t kAltruist = 0;
constexpr int32_t kEgoist = 1;

// An agent carries a tag in `partner`, a field that no membership operation touches,
// so that tests can follow it through moves, removals and shuffles.
inline Agent Tagged(int32_t tag, int32_t type = kEgoist) {
  Agent a;
  a.type = type;
  a.partner = tag;
  return a;
}
inline int32_t TagOf(const Agent& a) { return a.partner; }

// The switches with segmentation and tax as given and any other institution off.
inline Switches SwitchesOf(bool segmentation, bool tax) {
  Switches switches;
  switches[Institution::Segmentation] = segmentation;
  switches[Institution::Tax] = tax;
  return switches;
}

// A group at world index `index` holding one agent per listed type, tagged
// 100 * index + slot, with b 2, c 1 and baseline 10, census taken.
inline Group GroupOfTypes(std::initializer_list<int32_t> types, int32_t index = 0) {
  Group g;
  g.SetParameters(2.0, 1.0, 0.0, 1.0, {0.0, 0.0}, 10.0);
  int32_t slot = 0;
  for (int32_t t : types) g.AppendMember(Tagged(100 * index + slot++, t), index);
  g.Census();
  return g;
}

inline Group GroupOfSize(int32_t size, int32_t index = 0, int32_t type = kEgoist) {
  Group g;
  g.SetParameters(2.0, 1.0, 0.0, 1.0, {0.0, 0.0}, 10.0);
  for (int32_t slot = 0; slot < size; ++slot) g.AppendMember(Tagged(1000 * index + slot, type), index);
  g.Census();
  return g;
}

// Groups of the given sizes; members of group g are tagged 1000 * g + slot.
inline World WorldOfSizes(std::initializer_list<int32_t> sizes) {
  World world;
  int32_t index = 0;
  for (int32_t s : sizes) world.push_back(GroupOfSize(s, index++));
  return world;
}

inline int32_t TotalMembers(const World& world) {
  int32_t total = 0;
  for (const Group& g : world) total += g.size;
  return total;
}

inline std::vector<int32_t> Tags(const Group& g) {
  std::vector<int32_t> tags;
  for (int32_t i = 0; i < g.size; ++i) tags.push_back(TagOf(g[i]));
  return tags;
}

// The values the next `n` draws of a stream will return, without advancing it.
inline std::vector<double> Peek(RandomStream rng, int32_t n) {
  std::vector<double> draws;
  for (int32_t i = 0; i < n; ++i) draws.push_back(rng.NextRandom());
  return draws;
}

// How many draws lead from `before` to `after` (-1 if not within `limit`).
inline int64_t DrawsBetween(RandomStream before, const RandomStream& after, int64_t limit = 1000000) {
  for (int64_t n = 0; n <= limit; ++n) {
    if (before.randomState == after.randomState) return n;
    before.NextRandom();
  }
  return -1;
}

// A stream state whose draws satisfy `pattern` (given a fresh stream at that state).
// Candidates are the successive states of the stream from state 1, which are spread
// over the whole range, so that patterns on the first draw are found as easily as
// patterns on later ones.
inline int32_t FindState(const std::function<bool(RandomStream&)>& pattern) {
  RandomStream candidates(1);
  for (int32_t n = 0; n < 20000000; ++n) {
    candidates.NextRandom();
    RandomStream rng(candidates.randomState);
    if (pattern(rng)) return candidates.randomState;
  }
  throw std::runtime_error("no stream state gives the wanted draws");
}

}  // namespace vantorel::testing

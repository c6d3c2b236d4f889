/*
 * Keeps the recent generations in a ring of kColumns slots. Take fills one slot with the
 * generation, the switches and the group states, and paints the same slot's pixels in the strip,
 * so numbers and picture share one index.
 */
#include "GroupHistory.h"

#include "HeatColours.h"

namespace vantorel::ui {

namespace {

QRgb ToQRgb(Rgb colour) { return qRgb(colour.red, colour.green, colour.blue); }

}  // namespace

std::optional<double> GroupState::AltruistShare() const {
  if (size <= 0) return std::nullopt;
  return static_cast<double>(altruists) / static_cast<double>(size);
}

GroupHistory::GroupHistory(int32_t run, int32_t groupCount)
    : run_(run),
      groups_(groupCount > 0 ? groupCount : 0),
      generations_(kColumns),
      switches_(kColumns),
      states_(static_cast<std::size_t>(kColumns) * static_cast<std::size_t>(groups_)),
      strip_(kColumns, groups_, QImage::Format_RGB32) {
  strip_.fill(ToQRgb(kNoValueColour));
}

void GroupHistory::Take(const World& world, int32_t generation, Switches switches) {
  if (groups_ == 0 || (count_ > 0 && Generation(count_ - 1) == generation)) return;
  // When the ring is full the oldest column gives up its slot: from first_ 0 and count_ 400 to 1
  // and 399, and Slot(399) is then (1 + 399) % 400 = 0.
  if (count_ == kColumns) {
    first_ = (first_ + 1) % kColumns;
    --count_;
  }
  const std::size_t slot = Slot(count_);
  ++count_;
  generations_[slot] = generation;
  switches_[slot] = switches;
  GroupState* states = &states_[slot * static_cast<std::size_t>(groups_)];
  const int32_t shown = std::min<int32_t>(groups_, static_cast<int32_t>(world.size()));
  for (int32_t g = 0; g < groups_; ++g) {
    GroupState& state = states[g];
    if (g < shown) {
      const Group& group = world[static_cast<std::size_t>(g)];
      state = {group.size, group.CountAltruists(), group.levels};
    } else {
      // A reused slot still holds an older generation's group, so it is cleared.
      state = {};
    }
    const std::optional<double> share = state.AltruistShare();
    strip_.setPixel(static_cast<int>(slot), g, ToQRgb(share ? HeatColourAt(*share) : kNoValueColour));
  }
}

}  // namespace vantorel::ui

#pragma once
// What the Groups window shows of a run: the state of every group (its size, its
// altruists and its institutions' levels) at the run's recent generations, one column
// every kGenerationsPerColumn generations and one for the generation the run ended at,
// the newest kColumns columns kept. Each column also keeps which institutions were on.
//
// The columns are taken from the world as the run loop hands it over, so taking one costs
// a count of each group's altruists; at one column per 25 generations that is a small
// fraction of a generation's work. Room for all columns is set aside when the run starts,
// so that taking a column never allocates.
#include <QImage>
#include <cstdint>
#include <optional>
#include <vector>

#include "GenerationStep.h"
#include "World.h"

namespace vantorel::ui {

struct GroupState {
  int32_t size = 0;
  int32_t altruists = 0;
  PerInstitution<double> levels{};
  // Altruists / size, as in the runner's per-group rows; none for an empty group.
  std::optional<double> AltruistShare() const;
};

class GroupHistory {
 public:
  // The columns span the chart's 10,000 generations.
  static constexpr int32_t kColumns = 400;
  static constexpr int32_t kGenerationsPerColumn = 25;

  // No run.
  GroupHistory() = default;
  // Run `run` of `groupCount` groups, no column yet.
  GroupHistory(int32_t run, int32_t groupCount);

  // Whether generation `generation` is one that gets a column.
  static bool Due(int32_t generation) { return generation % kGenerationsPerColumn == 0; }
  // Takes generation `generation` of `world`, run with `switches`, as the newest column;
  // the oldest goes once kColumns are kept. A generation already taken is not taken again.
  void Take(const World& world, int32_t generation, Switches switches);

  int32_t Run() const { return run_; }
  int32_t Groups() const { return groups_; }
  // The columns kept: 0 is the oldest, Columns() - 1 the newest.
  int32_t Columns() const { return count_; }
  int32_t Generation(int32_t column) const { return generations_[Slot(column)]; }
  Switches SwitchesAt(int32_t column) const { return switches_[Slot(column)]; }
  const GroupState& State(int32_t column, int32_t group) const {
    return states_[Slot(column) * static_cast<std::size_t>(groups_) + static_cast<std::size_t>(group)];
  }

  // The altruist shares as colours on the heat maps' scale (HeatColours.h), a pixel per
  // column and group: the column in slot s at x = s, group g at y = g. Column 0 lies at
  // x = FirstSlot(), and the columns after it follow, wrapping round to x = 0.
  const QImage& Strip() const { return strip_; }
  int32_t FirstSlot() const { return static_cast<int32_t>(Slot(0)); }

 private:
  std::size_t Slot(int32_t column) const { return static_cast<std::size_t>((first_ + column) % kColumns); }

  int32_t run_ = 0;
  int32_t groups_ = 0;
  int32_t first_ = 0;
  int32_t count_ = 0;
  std::vector<int32_t> generations_;
  std::vector<Switches> switches_;
  std::vector<GroupState> states_;  // [slot][group]
  QImage strip_;
};

}  // namespace vantorel::ui

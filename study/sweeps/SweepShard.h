#pragma once
// The K-th of N slices of a sweep's task list: tasks K, K + N, K + 2N, ... (round robin,
// so that slow parts of a grid are spread over all shards). A shard's slots number its
// tasks from 0.
#include <cstdint>
#include <optional>
#include <string>

namespace vantorel::study {

struct Shard {
  int64_t index = 1;
  int64_t count = 1;

  int64_t Size(int64_t tasks) const { return tasks >= index ? (tasks - index) / count + 1 : 0; }
  int64_t Task(int64_t slot) const { return index + slot * count; }
  bool Holds(int64_t task) const { return (task - index) % count == 0; }
  int64_t Slot(int64_t task) const { return (task - index) / count; }
};

// Reads --shard K/N; returns a one-line message instead unless 1 <= K <= N.
std::optional<std::string> ParseShard(const std::string& text, Shard& shard);

}  // namespace vantorel::study

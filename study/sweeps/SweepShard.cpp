/*
 * Splits K/N at its first slash and checks both numbers before the shard is changed.
 */
#include "SweepShard.h"

#include <cstdint>
#include <string_view>

#include "WholeNumber.h"

namespace vantorel::study {

std::optional<std::string> ParseShard(const std::string& text, Shard& shard) {
  const size_t slash = text.find('/');
  if (slash == std::string::npos) return "--shard " + text + ": expected K/N, the K-th of N slices";
  uint64_t index = 0;
  uint64_t count = 0;
  // N is read first because it is the upper limit for K: 3/2 is refused at K. Its own limit keeps
  // both casts below lossless.
  if (const auto why = ReadWhole(std::string_view(text).substr(slash + 1), 1, INT64_MAX, count)) {
    return "--shard " + text + ": N " + *why;
  }
  if (const auto why = ReadWhole(std::string_view(text).substr(0, slash), 1, count, index)) {
    return "--shard " + text + ": K " + *why;
  }
  shard.index = static_cast<int64_t>(index);
  shard.count = static_cast<int64_t>(count);
  return std::nullopt;
}

}  // namespace vantorel::study

/*
 * Parses the K/N text of --shard, giving nothing on success and otherwise a one-line message.
 */
#include "SweepShard.h"

#include <string_view>

#include "WholeNumber.h"

namespace vantorel::cli {

// Both numbers are stored before their range is checked, so refused text such as 5/3 still changes
// `shard`.
std::optional<std::string> ParseShard(const std::string& text, Shard& shard) {
  const size_t slash = text.find('/');
  if (slash == std::string::npos || !study::ParseWhole(std::string_view(text).substr(0, slash), shard.index) ||
      !study::ParseWhole(std::string_view(text).substr(slash + 1), shard.count) || shard.count < 1 ||
      shard.index < 1 || shard.index > shard.count) {
    return "--shard " + text + ": expected K/N with 1 <= K <= N";
  }
  return std::nullopt;
}

}  // namespace vantorel::cli

#include "WindowColumns.h"

#include "NumberFormat.h"

namespace vantorel::study {
namespace {

// The statistics after the row's former last column, in their order.
constexpr WindowStat kAppended[] = {
    WindowStat::SdAltruistShare,       WindowStat::FirstMajorityGeneration, WindowStat::AltruistEpisodes,
    WindowStat::CorrAltruistsSegLevel, WindowStat::CorrAltruistsTaxRate,
};

const char* ColumnOf(WindowStat stat) {
  for (const WindowStatInfo& info : WindowStats()) {
    if (info.stat == stat) return info.column;
  }
  return "";
}

}  // namespace

void AppendField(std::string& row, std::optional<double> value) {
  if (value) AppendDouble(row, *value);
}

std::string AppendedWindowHeader() {
  std::string header;
  for (WindowStat stat : kAppended) header += std::string(",") + ColumnOf(stat);
  return header;
}

void AppendWindowColumns(std::string& row, const WindowStatistics& window) {
  for (WindowStat stat : kAppended) {
    row += ',';
    const std::optional<double> value = window.Value(stat);
    // Generations and counts as integers (the shortest form of 100000.0 is 1e+05).
    const bool whole = stat == WindowStat::FirstMajorityGeneration || stat == WindowStat::AltruistEpisodes;
    if (value && whole) {
      AppendInt(row, static_cast<int64_t>(*value));
    } else {
      AppendField(row, value);
    }
  }
}

}  // namespace vantorel::study

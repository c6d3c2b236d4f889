/*
 * Writes the window statistics that end a summary row, and the matching piece of the header. Both
 * walk kAppended, which keeps names and values in the same order; changing that array changes the
 * two together.
 */
#include "WindowColumns.h"

#include "NumberFormat.h"

namespace vantorel::cli {
namespace {

// The statistics after the row's former last column, in their order.
constexpr study::WindowStat kAppended[] = {
    study::WindowStat::SdAltruistShare,       study::WindowStat::FirstMajorityGeneration,
    study::WindowStat::AltruistEpisodes,      study::WindowStat::CorrAltruistsSegLevel,
    study::WindowStat::CorrAltruistsTaxRate,
};

const char* ColumnOf(study::WindowStat stat) {
  for (const study::WindowStatInfo& info : study::WindowStats()) {
    if (info.stat == stat) return info.column;
  }
  return "";
}

}  // namespace

// A missing value adds nothing, which leaves the field empty between its commas.
void AppendField(std::string& row, std::optional<double> value) {
  if (value) AppendDouble(row, *value);
}

// Starts with a comma because it is joined to a header that already has columns.
std::string AppendedWindowHeader() {
  std::string header;
  for (study::WindowStat stat : kAppended) header += std::string(",") + ColumnOf(stat);
  return header;
}

void AppendWindowColumns(std::string& row, const study::WindowStatistics& window) {
  for (study::WindowStat stat : kAppended) {
    row += ',';
    const std::optional<double> value = window.Value(stat);
    // Generations and counts as integers (the shortest form of 100000.0 is 1e+05).
    const bool whole = stat == study::WindowStat::FirstMajorityGeneration || stat == study::WindowStat::AltruistEpisodes;
    // A missing count also takes the other branch and stays an empty field.
    if (value && whole) {
      AppendInt(row, static_cast<int64_t>(*value));
    } else {
      AppendField(row, value);
    }
  }
}

}  // namespace vantorel::cli

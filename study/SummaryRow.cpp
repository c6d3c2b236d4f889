/*
 * Builds the header of the summary CSV and the leading cells of each task's row. Both walk the
 * model options first and the institutions next, so a change to the order or number of columns in
 * SummaryHeader must be matched in TaskRowPrefix, or values end up under the wrong headings.
 */
#include "SummaryRow.h"

#include "ModelOptions.h"
#include "NumberFormat.h"
#include "StreamChoice.h"
#include "WindowColumns.h"

namespace vantorel::study {
namespace {

// "--initial-altruists" heads the column "initial_altruists".
std::string ColumnName(const char* flag) {
  std::string name(flag + 2);
  for (char& ch : name) {
    if (ch == '-') ch = '_';
  }
  return name;
}

}  // namespace

std::string SummaryHeader() {
  std::string header = "task";
  for (const study::ModelOption& option : study::ModelOptions()) header += "," + ColumnName(option.flag);
  for (const InstitutionInfo& institution : kInstitutionInfo) header += std::string(",") + institution.name;
  // The prefix of a row ends with start_state; the columns after it hold results.
  header += ",switches,replicate,rng,start_state,mean_altruist_share,altruist_majority_share,final_altruist_share";
  for (const InstitutionInfo& institution : kInstitutionInfo) {
    header += std::string(",mean_") + institution.levelName + ",final_" + institution.levelName;
  }
  header += ",wars,final_state,draws" + AppendedWindowHeader() + "\n";
  return header;
}

// Changes are parted by spaces and settings within one by semicolons; with no comma the whole
// schedule stays a single CSV cell.
std::string SwitchesColumn(const std::vector<study::SwitchChange>& changes) {
  std::string text;
  for (const study::SwitchChange& change : changes) {
    if (!text.empty()) text += ' ';
    text += std::to_string(change.generation) + ":";
    bool first = true;
    for (const Institution i : kInstitutions) {
      const std::optional<bool>& set = change.set[Index(i)];
      // An institution without a value is not touched by this change, which differs from being
      // switched off.
      if (!set) continue;
      text += std::string(first ? "" : ";") + Info(i).shortName + "=" + (*set ? "on" : "off");
      first = false;
    }
  }
  return text;
}

std::string TaskRowPrefix(const study::SweepTask& task, const std::string& switches, RandomStream::Kind kind,
                          const std::string& startState) {
  std::string row;
  AppendInt(row, task.number);
  row += ',';
  for (const study::ModelOption& option : study::ModelOptions()) row += study::FormatField(option, task.params) + ",";
  // These cells stand under the institution names of the header, so both must use the same
  // institution order.
  for (const bool on : task.params.startingSwitches.on) row += on ? "on," : "off,";
  row += switches + ",";
  AppendInt(row, task.replicate);
  row += std::string(",") + study::RngName(kind) + "," + startState + ",";
  return row;
}

}  // namespace vantorel::study

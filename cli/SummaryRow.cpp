/*
 * Builds the text of a sweep summary: the header line, the switches column and the leading fields
 * of each task's row. The header and the row prefix walk the same ModelOptions list, so a new
 * option gets its column in both; the fixed columns after it must be kept in step by hand.
 */
#include "SummaryRow.h"

#include "ModelOptions.h"
#include "NumberFormat.h"
#include "StreamChoice.h"
#include "WindowColumns.h"

namespace vantorel::cli {
namespace {

// "--initial-altruists" heads the column "initial_altruists".
std::string ColumnName(const char* flag) {
  // Skips the two leading dashes, so the flag must have at least two characters.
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
  // AppendedWindowHeader joins "draws" with no comma between them, so any columns it adds must
  // bring their own leading comma.
  header +=
      ",segmentation,tax,switches,replicate,rng,start_state,"
      "mean_altruist_share,altruist_majority_share,final_altruist_share,"
      "mean_seg_level,final_seg_level,mean_tax_rate,final_tax_rate,wars,final_state,draws" +
      AppendedWindowHeader() + "\n";
  return header;
}

// Changes are separated by spaces and the two switches of one change by a semicolon, which keeps
// commas out of the CSV field: "60:seg=on;tax=off 120:tax=on".
std::string SwitchesColumn(const std::vector<study::SwitchChange>& changes) {
  std::string text;
  for (const study::SwitchChange& change : changes) {
    if (!text.empty()) text += ' ';
    text += std::to_string(change.generation) + ":";
    if (change.segOn) text += std::string("seg=") + (*change.segOn ? "on" : "off");
    if (change.segOn && change.taxOn) text += ';';
    if (change.taxOn) text += std::string("tax=") + (*change.taxOn ? "on" : "off");
  }
  return text;
}

// Covers the columns from task to start_state and ends with a comma, ready for the statistics to
// be appended.
std::string TaskRowPrefix(const study::SweepTask& task, const std::string& switches, RandomStream::Kind kind,
                          uint64_t startState) {
  std::string row;
  AppendInt(row, task.number);
  row += ',';
  for (const study::ModelOption& option : study::ModelOptions()) row += study::FormatField(option, task.params) + ",";
  row += task.params.segOn ? "on," : "off,";
  row += task.params.taxOn ? "on," : "off,";
  row += switches + ",";
  AppendInt(row, task.replicate);
  row += std::string(",") + study::RngName(kind) + "," + std::to_string(startState) + ",";
  return row;
}

}  // namespace vantorel::cli

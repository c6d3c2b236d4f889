/*
 * Builds Markdown tables from the registries of model options, institutions and trajectory
 * columns, and puts them into a documentation page. Tables grow as text, one Row at a time, with
 * Code quoting the names. SpliceGeneratedParts goes through kParts, calls the function of each
 * entry and replaces what stands between its markers; the markers stay, so the result can be
 * spliced again.
 */
#include "ReferenceTables.h"

#include <span>
#include <vector>

#include "Columns.h"
#include "ModelOptions.h"

namespace vantorel::study {
namespace {

// "--initial-altruists": the experiment-file key "initial-altruists" and the Python
// keyword "initial_altruists".
std::string FileKey(const std::string& flag) { return flag.substr(2); }
std::string PythonKeyword(const std::string& flag) {
  std::string name = FileKey(flag);
  for (char& ch : name) {
    if (ch == '-') ch = '_';
  }
  return name;
}

std::string Code(const std::string& text) { return "`" + text + "`"; }

std::string Row(const std::vector<std::string>& cells) {
  std::string row = "|";
  for (const std::string& cell : cells) row += " " + cell + " |";
  return row + "\n";
}

std::string ColumnsTable(std::span<const TrajectoryColumn* const> columns) {
  std::string text = "| column | meaning | unit | defined |\n|---|---|---|---|\n";
  for (const TrajectoryColumn* c : columns) {
    text += Row({Code(c->info.name), c->info.meaning, c->info.unit, c->defined});
  }
  return text;
}

struct Part {
  const char* name;
  std::string (*make)();
};
constexpr Part kParts[] = {{"parameters", &ParametersMarkdown}, {"trajectory-columns", &TrajectoryColumnsMarkdown}};

}  // namespace

std::string ParametersMarkdown() {
  std::string text =
      "| symbol | meaning | default | allowed | runner option | file key | Python | panel label |\n"
      "|---|---|---|---|---|---|---|---|\n";
  const std::vector<std::string> defaults = DefaultModelTexts();
  // Index i pairs an option with its default, so DefaultModelTexts() has to keep the order of
  // ModelOptions().
  for (size_t i = 0; i < ModelOptions().size(); ++i) {
    const ModelOption& option = ModelOptions()[i];
    text += Row({option.symbol, option.help, defaults[i], option.allowed, Code(option.flag), Code(FileKey(option.flag)),
                 Code(PythonKeyword(option.flag)), option.panelLabel});
  }
  std::string schedule;
  for (const InstitutionInfo& info : kInstitutionInfo) {
    // The name serves unchanged as file key and Python keyword, without the dash replacement the
    // options get.
    text += Row({"", std::string("whether ") + info.noun + " is on at the start", "off", "on, off",
                 Code(std::string("--") + info.name), Code(info.name), Code(info.name),
                 std::string(info.caption) + " (check box)"});
    // Commas go only between entries: short names a and b give a=on,b=on.
    schedule += (schedule.empty() ? "" : ",") + std::string(info.shortName) + "=on";
  }
  text += Row({"", "switches set before given generations of every run", "none", "generations below R",
               Code("--switch GEN:" + schedule) + " (repeatable)", Code("switch"), Code("switches"),
               "a box ticked during a run"});
  return text;
}

std::string TrajectoryColumnsMarkdown() {
  return "**Population rows** (" +
         Code(HeaderOf(PopulationColumns()).substr(0, HeaderOf(PopulationColumns()).size() - 1)) + "):\n\n" +
         ColumnsTable(PopulationColumns()) + "\n**Per-group rows** (`--per-group`; " +
         Code(HeaderOf(PerGroupColumns()).substr(0, HeaderOf(PerGroupColumns()).size() - 1)) +
         "), one per group in index order:\n\n" + ColumnsTable(PerGroupColumns());
}

std::optional<std::string> SpliceGeneratedParts(const std::string& page, std::string& error) {
  std::string result = page;
  for (const Part& part : kParts) {
    const std::string begin = std::string("<!-- generated: ") + part.name;
    const std::string end = std::string("<!-- end generated: ") + part.name + " -->";
    const size_t at = result.find(begin);
    if (at == std::string::npos) {
      error = "no marker \"" + begin + "\"";
      return std::nullopt;
    }
    // The opening marker may carry more text after the name, so its close is searched for
    // separately.
    const size_t from = result.find("-->\n", at);
    const size_t to = result.find(end, at);
    // If the opening marker lacks its close, the search can run on to that of the end marker; then
    // to < from, and the length computed below would wrap around.
    if (from == std::string::npos || to == std::string::npos || to < from) {
      error = "no marker \"" + end + "\" after \"" + begin + "\"";
      return std::nullopt;
    }
    // The 4 skips the close and its line end, which stay in the page; the added newlines set the
    // part off from both markers.
    result.replace(from + 4, to - (from + 4), "\n" + part.make() + "\n");
  }
  return result;
}

}  // namespace vantorel::study

#pragma once
// The words of a picture: its title, the axes' titles, the legend's title and how values
// are shown, from the column registry unless the plot's options give them.
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vantorel::pictures {

struct PictureText {
  std::string title, xLabel, yLabel, legendTitle;                     // empty: the default
  std::map<std::pair<std::string, std::string>, std::string> values;  // (column, value) -> its label
  std::string window;  // "generations 2,000–10,000" when known, else empty

  // Reads --label COLUMN=VALUE:TEXT; refuses a malformed one.
  std::optional<std::string> AddLabel(const std::string& text);

  // A value of a column as legends and panel titles show it: its label, or "Tax on",
  // "war = 0.1", or a case's name.
  std::string ValueText(const std::string& column, const std::string& value) const;
  // The values of several columns: "Segmentation on, Tax off".
  std::string ValuesText(const std::vector<std::string>& columns, const std::vector<std::string>& values) const;
};

// "2,000" for 2000.
std::string WithThousands(long long value);

// A statistic's axis title: "Altruist share, mean over generations 2,000–10,000",
// "Maximum of altruist share, generations 2,000–10,000" (the window as `window` gives it,
// or "the window" when it is not known); a final value or a first generation of the whole
// run names none.
std::string StatisticAxisTitle(const std::string& stat, const std::string& window);

// A setting's axis title: "Probability that a group is drawn for war in a generation, k";
// the column's name for one the registry does not describe.
std::string SettingAxisTitle(const std::string& column);

// The window of a sweep summary's statistics as its record (FILE.toml) states it:
// "generations 2,000–10,000", or "generations 2,000 on" when the tasks' lengths differ;
// empty when there is no readable record.
std::string RecordedWindow(const std::string& summaryPath);

}  // namespace vantorel::pictures

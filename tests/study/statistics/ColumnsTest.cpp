// The column lists: the documentation page made from them, each file's names, and an
// institution's columns in every file.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ReferenceTables.h"
#include "SummaryColumns.h"
#include "SummaryRow.h"
#include "TrajectoryCsv.h"
#include "Statistics.h"

namespace vantorel::study {
namespace {

// Only the first line is split, so a header may end in a newline or carry further lines. Without a
// newline the whole text is taken.
std::vector<std::string> Names(const std::string& header) {
  std::vector<std::string> names;
  std::stringstream text(header.substr(0, header.find('\n')));
  for (std::string name; std::getline(text, name, ',');) names.push_back(name);
  return names;
}

// These names are taken from the column list itself, in its order, where the other three files are
// read from their header lines.
std::vector<std::string> RunStatisticsNames() {
  std::vector<std::string> names;
  for (const ColumnInfo* c : RunStatisticsColumns()) names.push_back(c->name);
  return names;
}

bool Has(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The page is read in binary so that its line ends are compared as they are stored. A page that
// cannot be opened comes back empty, which then shows up as a difference and not as an exception.
std::string ReadDoc(const char* name) {
  std::ifstream file(std::string(VANTOREL_SOURCE_DIR "/docs/") + name, std::ios::binary);
  std::stringstream page;
  page << file.rdbuf();
  return page.str();
}

TEST(Columns, TheDocumentationPagesHoldWhatTheRegistriesMake) {
  EXPECT_EQ(ReadDoc("columns.md"), ColumnsMarkdown())
      << "docs/columns.md differs from the column lists; regenerate it with build/study/vantorel-columns --write docs";
  // The model's parameter table and trajectory dictionary, between their markers.
  const std::string model = ReadDoc("model.md");
  std::string error;
  // The generated parts are put into the page's own text, so everything outside the markers is
  // equal by construction and a difference can only lie in a generated part. If the splice fails
  // there is no text to compare, hence the assertion before it is used.
  const auto spliced = SpliceGeneratedParts(model, error);
  ASSERT_TRUE(spliced.has_value()) << "docs/model.md: " << error;
  EXPECT_EQ(model, *spliced) << "docs/model.md's generated parts differ from the option and column registries; "
                                "regenerate them with build/study/vantorel-columns --write docs";
}

TEST(Columns, EachFileNamesItsColumnsOnceAndEveryColumnIsExplained) {
  // The order must be that of kOutputFiles, because the loop below pairs the two lists by index. A
  // file added there needs its names added here at the same place.
  const std::vector<std::vector<std::string>> files = {Names(kPopulationHeader), Names(kPerGroupHeader),
                                                       Names(SummaryHeader()), RunStatisticsNames()};
  for (const auto& names : files) {
    // A set drops repeats, so it is smaller than the list as soon as one name occurs twice.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size()) << names.front();
  }
  for (const ColumnInfo* c : AllColumns()) {
    EXPECT_TRUE(!c->meaning.empty() && c->meaning.back() == '.') << c->name;
    // A column must belong to at least one file; otherwise it would be documented but written
    // nowhere, and the comparison of files below would not notice it.
    EXPECT_NE(c->files, 0u) << c->name;
    EXPECT_EQ(c->meaning.find('|'), std::string::npos) << c->name << ": would break the Markdown table";
  }
  // A file's columns are those that say they are in it.
  for (size_t f = 0; f < std::size(kOutputFiles); ++f) {
    const OutputFile file = kOutputFiles[f];
    std::vector<std::string> declared;
    for (const ColumnInfo* c : AllColumns()) {
      if (c->In(file)) declared.push_back(c->name);
    }
    const auto& names = files[f];
    // Multisets ignore the order of the columns but keep repeats, so a name declared twice for one
    // file does not pass as one. The check works both ways: a column declared but not written
    // fails, and so does one written but not declared.
    EXPECT_EQ(std::multiset<std::string>(declared.begin(), declared.end()),
              std::multiset<std::string>(names.begin(), names.end()))
        << FileName(file);
  }
}

// The expected names are built from kInstitutionInfo, so a new institution is held to the same
// columns without a change to this test.
TEST(Columns, EveryInstitutionHasItsColumnsInEveryFile) {
  const auto population = Names(kPopulationHeader), perGroup = Names(kPerGroupHeader), summary = Names(SummaryHeader());
  const auto runs = RunStatisticsNames();
  for (const InstitutionInfo& info : kInstitutionInfo) {
    SCOPED_TRACE(info.name);
    const std::string level = info.levelName;
    EXPECT_TRUE(Has(population, info.meanLevelName));
    EXPECT_TRUE(Has(perGroup, level));
    EXPECT_TRUE(Has(summary, info.name));
    // For the level name "tax_rate" these are mean_tax_rate, final_tax_rate and
    // corr_altruists_tax_rate. Each must be a column of the summary and of the run statistics and
    // also be found by FindStatistic, which ties the column lists to the statistics themselves.
    for (const std::string& statistic : {"mean_" + level, "final_" + level, "corr_altruists_" + level}) {
      EXPECT_TRUE(Has(summary, statistic)) << statistic;
      EXPECT_TRUE(Has(runs, statistic)) << statistic;
      EXPECT_NE(FindStatistic(statistic), nullptr) << statistic;
    }
  }
}

}  // namespace
}  // namespace vantorel::study

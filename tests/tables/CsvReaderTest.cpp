// The CSV reader: quoted fields, line endings and long lines, and the first bad line.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CliProcess.h"
#include "CsvReader.h"

namespace vantorel::tables {
namespace {

// Writes small CSV texts to scratch files, opens each with a CsvReader and drains it through
// ReadAll. Next returns false at the end of the file as well as at a bad line, so the tests look
// at error() afterwards to tell the two apart. The fields come as views, and ReadAll copies them
// into strings before it asks for the next row.
std::vector<std::vector<std::string>> ReadAll(tables::CsvReader& csv) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string_view> fields;
  while (csv.Next(fields)) rows.emplace_back(fields.begin(), fields.end());
  return rows;
}

TEST(CsvReader, ReadsQuotedFieldsLineEndingsAndLongLines) {
  const std::string longField(3 << 20, 'x');  // longer than the reader's buffer
  tables::CsvReader csv;
  ASSERT_TRUE(csv.Open(
      testing::WriteScratch("good.csv", "a,b,c\r\n1,\"x, y\",\"say \"\"hi\"\"\"\r\n,," + longField + "\n3,4,5\n")));
  EXPECT_EQ(csv.header(), (std::vector<std::string>{"a", "b", "c"}));
  const auto rows = ReadAll(csv);
  EXPECT_EQ(csv.error(), "");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"1", "x, y", "say \"hi\""}));
  EXPECT_EQ(rows[1][2].size(), longField.size());
  EXPECT_EQ(rows[2], (std::vector<std::string>{"3", "4", "5"}));
  EXPECT_EQ(csv.line(), 4);
}

TEST(CsvReader, StopsAtTheFirstBadLine) {
  struct Case {
    std::string text, mentions;
  };
  const Case cases[] = {
      {"a,b\n1,2\n3\n4,5\n", "line 3: has 1 fields where the header has 2"},
      {"a,b\n1,2\n\n", "line 3"},
      {"a,b\n1,\"2\n", "line 2: a quoted field is not closed"},
      {"a,b\n1,2\"\n", "line 2: a quote inside"},
      {"a,b\n\"1\"x,2\n", "line 2: text after a closing quote"},
  };
  for (const Case& c : cases) {
    tables::CsvReader csv;
    // Open has to succeed here: every header is well formed, and the fault only shows once rows
    // are read.
    ASSERT_TRUE(csv.Open(testing::WriteScratch("bad.csv", c.text)));
    ReadAll(csv);
    EXPECT_NE(csv.error().find(c.mentions), std::string::npos) << csv.error();
  }
  // With no header line to read, the failure comes from Open itself, before any call to Next.
  tables::CsvReader empty;
  EXPECT_FALSE(empty.Open(testing::WriteScratch("empty.csv", "")));
  EXPECT_NE(empty.error().find("empty"), std::string::npos);
}

}  // namespace
}  // namespace vantorel::tables

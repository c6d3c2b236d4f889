#pragma once
// A CSV file read a row at a time, in memory that does not grow with the file: the
// runner's files run to millions of rows. Fields may be quoted ("a,b", "say ""hi""") but
// may not hold line breaks, so a row is a line and messages can name it. What is read is
// checked as far as a CSV goes: a header without a column twice, no row that repeats the
// header (two files joined), every row with the header's fields and ending in a line break
// (a cut last row is refused), lines of bounded length. A file whose name ends in .gz or
// .zst is read through its decompression (CompressedStream.h): corrupt data or a file cut
// inside its compressed data is refused like a cut row.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "CompressedStream.h"

namespace vantorel::tables {

class CsvReader {
 public:
  // The longest line read: a longer one (say /dev/zero's) is an error, not a buffer that
  // grows until memory runs out.
  static constexpr size_t kMaxLineLength = size_t{16} << 20;

  // Opens `path` and reads its header; false (and error()) if it cannot.
  bool Open(const std::string& path);

  const std::vector<std::string>& header() const { return header_; }
  // Index of a column by name, or -1.
  int Column(std::string_view name) const;

  // The next row, as views valid until the next call. False at the end of the file or
  // at the first malformed row: then error() says which line and why.
  bool Next(std::vector<std::string_view>& fields);

  // The line number of the row last read (the header is line 1).
  int64_t line() const { return line_; }
  const std::string& error() const { return error_; }
  const std::string& path() const { return path_; }
  // "PATH: line N: " for messages about the row last read.
  std::string Where() const;

 private:
  bool NextLine(std::string_view& line);
  bool Split(std::string_view line, std::vector<std::string_view>& fields);

  std::string path_;
  std::unique_ptr<study::StreamDecoder> file_;
  std::string buffer_;
  size_t begin_ = 0, end_ = 0;
  bool eof_ = false;
  std::string unquoted_;  // the text of quoted fields, without their quotes
  std::vector<std::string> header_;
  int64_t line_ = 0;
  std::string error_;
};

}  // namespace vantorel::tables

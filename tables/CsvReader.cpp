/*
 * Reads a CSV file through one reused buffer, handing out rows as views instead of copies. Open
 * reads the first line as the header, and each Next takes a line from NextLine, cuts it with Split
 * and checks it against that header. NextLine refills the buffer when no whole line is left in it,
 * which is why a row's views die at the next call. A false return with an empty error() is the
 * plain end of the file; once an error is set, Next gives no more rows.
 */
#include "CsvReader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "WholeNumber.h"

namespace vantorel::tables {
namespace {

// The buffer's first size, 1 MiB; NextLine doubles it only for a line that does not fit.
constexpr size_t kChunk = 1 << 20;

}  // namespace

bool CsvReader::Open(const std::string& path) {
  path_ = path;
  file_ = std::make_unique<study::StreamDecoder>();
  if (!file_->Open(path)) {
    error_ = file_->error();
    return false;
  }
  struct stat status {};
  // On POSIX systems a directory may open for reading and fail only when read, so it is recognised
  // here to give a clear message.
  if (fstat(fileno(file_->file()), &status) == 0 && S_ISDIR(status.st_mode)) {
    error_ = path + ": a directory, not a CSV file";
    return false;
  }
  buffer_.resize(kChunk);
  std::string_view line;
  if (!NextLine(line)) {
    // NextLine leaves no error when the file simply has no bytes, so the reason is supplied here.
    if (error_.empty()) error_ = path + ": empty file";
    return false;
  }
  std::vector<std::string_view> fields;
  if (!Split(line, fields)) return false;
  // The names are copied, because `fields` points into the buffer that later reads overwrite.
  header_.assign(fields.begin(), fields.end());
  // Column returns the first match, so a second column of the same name could never be reached by
  // name.
  for (size_t i = 0; i < header_.size(); ++i) {
    for (size_t j = 0; j < i; ++j) {
      if (header_[i] == header_[j]) {
        error_ = path + ": line 1: the column " + study::Cut(header_[i]) + " appears twice in the header";
        return false;
      }
    }
  }
  return true;
}

int CsvReader::Column(std::string_view name) const {
  for (size_t i = 0; i < header_.size(); ++i) {
    if (header_[i] == name) return static_cast<int>(i);
  }
  return -1;
}

std::string CsvReader::Where() const { return path_ + ": line " + std::to_string(line_) + ": "; }

bool CsvReader::NextLine(std::string_view& line) {
  while (true) {
    // The search restarts at begin_ after each read, so a line that arrives in several pieces is
    // still found whole.
    const void* newline = std::memchr(buffer_.data() + begin_, '\n', end_ - begin_);
    if (newline == nullptr && eof_ && begin_ < end_) {
      // Every line the runner writes ends in a line break: a last line without one is a row
      // (or a number) cut short, which must not be read as if it were whole.
      ++line_;
      error_ = Where() + "the file ends inside this line (no line break after it): the file was cut short";
      return false;
    }
    if (newline != nullptr) {
      const size_t stop = static_cast<size_t>(static_cast<const char*>(newline) - buffer_.data());
      line = std::string_view(buffer_.data() + begin_, stop - begin_);
      begin_ = stop + 1;
      // One carriage return is dropped, so files with CRLF line ends give the same fields.
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      ++line_;
      return true;
    }
    // Nothing is left over here: a partial line at the end was refused above, so this is a clean
    // end and sets no error.
    if (eof_) return false;
    // Keep the partial line at the front and read more after it; a line longer than
    // the buffer grows it, up to kMaxLineLength (no file of the runner comes near).
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
    // After the move, a full buffer means that one unfinished line fills it all. From 1 MiB it
    // doubles four times to 16 MiB, and a line that fills even that is refused.
    if (end_ == buffer_.size()) {
      if (buffer_.size() >= kMaxLineLength) {
        ++line_;
        error_ = Where() + "longer than " + std::to_string(kMaxLineLength >> 20) +
                 " MiB without a line break: not a CSV file of the runner";
        return false;
      }
      buffer_.resize(std::min(buffer_.size() * 2, kMaxLineLength));
    }
    // There is always room to read into at this point, so a count of zero means the end of the
    // data or a failure, which error() tells apart.
    const size_t got = file_->Read(buffer_.data() + end_, buffer_.size() - end_);
    end_ += got;
    if (got == 0) {
      if (!file_->error().empty()) {
        error_ = file_->error();
        return false;
      }
      eof_ = true;
    }
  }
}

bool CsvReader::Split(std::string_view line, std::vector<std::string_view>& fields) {
  fields.clear();
  // Without quotes the fields are views straight into the line. "a,,b" gives three fields, the
  // middle one empty, and an empty line gives one empty field.
  if (line.find('"') == std::string_view::npos) {
    size_t start = 0;
    while (true) {
      const size_t comma = line.find(',', start);
      fields.push_back(line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
      if (comma == std::string_view::npos) return true;
      start = comma + 1;
    }
  }
  // Quoted fields: their text goes to `unquoted_`, reserved so that views into it stay put.
  unquoted_.clear();
  // The unquoted text is never longer than the line, so appending to it cannot reallocate.
  unquoted_.reserve(line.size());
  size_t i = 0;
  while (true) {
    if (i < line.size() && line[i] == '"') {
      const size_t start = unquoted_.size();
      ++i;
      while (true) {
        if (i >= line.size()) {
          error_ = Where() + "a quoted field is not closed (fields may not hold line breaks)";
          return false;
        }
        if (line[i] == '"') {
          // A doubled quote stands for one quote and the field goes on; a single one closes it. So
          // "say ""hi""" becomes say "hi".
          if (i + 1 < line.size() && line[i + 1] == '"') {
            unquoted_ += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        unquoted_ += line[i++];
      }
      fields.emplace_back(unquoted_.data() + start, unquoted_.size() - start);
      if (i < line.size() && line[i] != ',') {
        error_ = Where() + "text after a closing quote";
        return false;
      }
    } else {
      const size_t comma = line.find(',', i);
      const std::string_view field =
          line.substr(i, comma == std::string_view::npos ? std::string_view::npos : comma - i);
      if (field.find('"') != std::string_view::npos) {
        error_ = Where() + "a quote inside an unquoted field";
        return false;
      }
      fields.push_back(field);
      i = comma == std::string_view::npos ? line.size() : comma;
    }
    // The end is tested before the comma is skipped, so a line ending in a comma goes round once
    // more and yields a last, empty field.
    if (i >= line.size()) return true;
    ++i;  // the comma
  }
}

bool CsvReader::Next(std::vector<std::string_view>& fields) {
  if (!error_.empty()) return false;
  std::string_view line;
  if (!NextLine(line)) return false;
  if (!Split(line, fields)) return false;
  // This comes before the count check because a repeated header has the right number of fields and
  // would pass as a row.
  if (fields.size() == header_.size() && std::equal(fields.begin(), fields.end(), header_.begin())) {
    error_ = Where() + "the header again: two files joined into one?";
    return false;
  }
  // A blank line has one empty field, so it is refused here unless the header has just one column.
  if (fields.size() != header_.size()) {
    error_ = Where() + "has " + std::to_string(fields.size()) + " fields where the header has " +
             std::to_string(header_.size());
    return false;
  }
  return true;
}

}  // namespace vantorel::tables

/*
 * Loads a TOML file only after bounding what the parser will face. ReadTomlFile opens the path,
 * checks the file's kind and size, reads it whole, has TooDeepAt scan the text for nesting, and
 * only then calls the parser. Each failure comes back as a message rather than an exception for a
 * parse error.
 */
#include "BoundedToml.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace vantorel::study {

// A single pass that tracks just enough syntax to tell keys from values; malformed text is left
// for the parser to report. Dots in a key and open brackets are counted separately, each against
// the limit: 64 dots in one key pass, the 65th returns its line.
std::optional<int> TooDeepAt(std::string_view text) {
  int line = 1;
  std::vector<char> open;  // the brackets of values not yet closed: '[' or '{'
  bool key = true;         // reading a key (dots nest) rather than a value
  bool header = false;     // inside a [table] or [[table]] header
  int dots = 0;
  const auto starts = [&](size_t i, std::string_view what) { return text.substr(i, what.size()) == what; };
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') {
      ++line;
      // Inside brackets a value runs on over the line end, so only a newline outside them starts a
      // new key.
      if (open.empty()) key = true, header = false, dots = 0;
      continue;
    }
    // Skipped up to, not past, the newline, so that the branch above still counts the line.
    if (c == '#') {
      while (i + 1 < text.size() && text[i + 1] != '\n') ++i;
      continue;
    }
    if (c == '"' || c == '\'') {
      // The triple quote is tested first, or its first two characters would pass for an empty
      // string.
      const bool multi = starts(i, c == '"' ? "\"\"\"" : "'''");
      const std::string_view close = multi ? (c == '"' ? "\"\"\"" : "'''") : std::string_view(&text[i], 1);
      i += multi ? 3 : 1;
      while (i < text.size() && !starts(i, close)) {
        if (text[i] == '\n') ++line;
        // Steps over the escaped character, so \" does not end the string. Single-quoted strings
        // have no escapes.
        if (c == '"' && text[i] == '\\') ++i;
        if (!multi && i < text.size() && text[i] == '\n') break;  // an unclosed string: the parser says so
        ++i;
      }
      // Stops on the last closing quote; the loop's own ++i then passes it.
      i += close.size() - 1;
      continue;
    }
    if (key) {
      if (c == '.') {
        if (++dots > kMaxTomlDepth) return line;
      } else if (c == '=') {
        key = false, dots = 0;
      } else if (c == '[' && open.empty()) {
        header = true;
      } else if (c == ']' && header) {
        // In "[[a.b]]" the first ']' ends the key, and the second finds no open bracket and is
        // ignored.
        key = false;  // the rest of the line is a comment or nothing
      }
      continue;
    }
    if (c == '[' || c == '{') {
      // Arrays and inline tables share one stack, so "[{a = [" counts as three levels.
      open.push_back(c);
      if (static_cast<int>(open.size()) > kMaxTomlDepth) return line;
      if (c == '{') key = true, dots = 0;
    } else if ((c == ']' || c == '}') && !open.empty()) {
      open.pop_back();
    } else if (c == ',' && !open.empty() && open.back() == '{') {
      // After a comma an inline table has another key, whereas an array has another value and
      // stays in value mode.
      key = true, dots = 0;
    }
  }
  return std::nullopt;
}

std::optional<std::string> ReadTomlFile(const std::string& path, toml::table& table) {
  // Opened without blocking, so that a pipe without a writer is refused rather than waited on.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return path + ": cannot be read (" + std::strerror(errno) + ")";
  struct stat status {};
  std::string text;
  std::optional<std::string> problem;
  // Checked on the open descriptor, not the path, so the file examined is the one read.
  if (fstat(fd, &status) != 0) {
    problem = path + ": cannot be read (" + std::strerror(errno) + ")";
  } else if (S_ISDIR(status.st_mode)) {
    problem = path + ": a directory, not a TOML file";
  } else if (!S_ISREG(status.st_mode)) {
    problem = path + ": not a regular file (a device, a pipe or a socket), so not read";
  } else if (static_cast<uint64_t>(status.st_size) > kMaxTomlBytes) {
    problem = path + ": " + std::to_string(status.st_size) + " bytes, more than the " +
              std::to_string(kMaxTomlBytes >> 20) + " MiB a TOML file here may have";
  } else {
    text.resize(static_cast<size_t>(status.st_size));
    size_t got = 0;
    while (got < text.size()) {
      const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
      // A read interrupted by a signal before any data came is repeated, not taken for the end.
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    text.resize(got);  // a file that shrank while read is parsed as it was read
  }
  ::close(fd);
  // Returned only now, so the descriptor is closed on the failing paths as well.
  if (problem) return problem;
  if (const auto line = TooDeepAt(text)) {
    return path + ":" + std::to_string(*line) + ": keys or values nested more than " + std::to_string(kMaxTomlDepth) +
           " deep";
  }
  try {
    // `table` is assigned only if parsing succeeds; on an error the caller's table keeps what it
    // held.
    table = toml::parse(text, path);
  } catch (const toml::parse_error& e) {
    const auto line = e.source().begin.line;
    return path + (line ? ":" + std::to_string(line) : std::string()) + ": " + std::string(e.description());
  }
  return std::nullopt;
}

}  // namespace vantorel::study

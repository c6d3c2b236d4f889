#pragma once
// TOML files as every reader of them takes them (experiment files, records): a regular
// file of at most kMaxTomlBytes, whose keys and values nest at most kMaxTomlDepth deep,
// checked before the parser sees it (toml++ descends once per dotted part or bracket, so
// tens of thousands of them would overflow the stack).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <toml++/toml.h>

namespace vantorel::study {

inline constexpr size_t kMaxTomlBytes = size_t{4} << 20;
inline constexpr int kMaxTomlDepth = 64;

// The line of `text` at which a key or a value nests deeper than kMaxTomlDepth (the parts
// of a dotted key, tables and arrays within each other), or nothing.
std::optional<int> TooDeepAt(std::string_view text);

// Reads and parses the file at `path`. On failure returns "PATH[:LINE]: why": not found,
// not a regular file (a directory, a device, a pipe), too large, nested too deep or not
// TOML.
std::optional<std::string> ReadTomlFile(const std::string& path, toml::table& table);

}  // namespace vantorel::study

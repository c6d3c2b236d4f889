#pragma once
// A sweep's rows are appended as their tasks finish, so that a killed sweep loses none;
// once every task is in, the file is rewritten in task order, so that the same sweep gives
// the same bytes whatever --jobs, resumption or interruption it went through.
#include <optional>
#include <string>

namespace vantorel::study {

// Sorts the rows after the header of the sweep output at `path` by task number (the first
// field), replacing the file atomically; a plain file already in order is left untouched,
// a compressed one (.gz, .zst) is always written again as one whole stream.
// The caller holds the output's lock.
std::optional<std::string> PutRowsInTaskOrder(const std::string& path);

}  // namespace vantorel::study

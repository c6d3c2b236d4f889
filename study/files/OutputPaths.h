#pragma once
// Which file a path leads to, and the checks every command makes on its outputs before it
// does any work: an output is never one of the command's inputs or another of its outputs
// (through whatever links), never a folder, and an existing result is replaced only when
// the user says so.
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace vantorel::study {

// Where a path leads. An existing path is the file it names, links followed (device and
// inode: every name of the file, symbolic or hard, gives the same identity). A path not
// there yet is the entry it will become: the folder it will be made in, resolved, and the
// name in it.
struct PathIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  std::string name;  // empty for an existing path
  bool operator==(const PathIdentity&) const = default;
};

// Nothing when neither the path nor its folder exists.
std::optional<PathIdentity> IdentityOf(const std::string& path);

// The absolute path with every link resolved, for a path that may not exist yet (its
// folder resolved, then its name). A link whose target is missing resolves to the target.
std::string ResolvedPath(const std::string& path);

// The record of a result file: FILE.toml beside FILE.
std::string RecordPathFor(const std::string& resultPath);

// An input or output of a command and the option (or word) that named it, for messages.
struct NamedPath {
  std::string option;  // "--output", "--table", "input"...
  std::string path;
};

// Refuses, before any work, an output that is a folder, that is one of `inputs`, or that
// is another of `outputs`, through any link. Standard output ("-" or empty) is skipped;
// a device or pipe is written into and may not be an input either.
std::optional<std::string> CheckOutputPaths(const std::vector<NamedPath>& inputs,
                                            const std::vector<NamedPath>& outputs);

// Refuses an existing regular file at `output` unless `force`: results, pictures, tables,
// records and experiment files are replaced only on request. Devices and pipes pass.
std::optional<std::string> CheckReplace(const NamedPath& output, bool force);

}  // namespace vantorel::study

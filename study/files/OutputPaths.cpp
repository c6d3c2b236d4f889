/*
 * Works out which file a path leads to and refuses outputs that clash, before anything is written.
 * IdentityOf gives a path a comparable identity, using ResolvedPath when the name is not there
 * yet, and CheckOutputPaths compares these identities rather than the spellings. CheckReplace
 * looks only at the one output it is given. Both checks return a message to refuse and nothing to
 * pass.
 */
#include "OutputPaths.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "AtomicFile.h"

namespace vantorel::study {
namespace {

namespace fs = std::filesystem;

bool Named(const std::string& path) { return !path.empty() && path != "-"; }

std::string Describe(const NamedPath& p) { return p.option.empty() ? p.path : p.option + " " + p.path; }

}  // namespace

std::string RecordPathFor(const std::string& resultPath) { return resultPath + ".toml"; }

std::string ResolvedPath(const std::string& path) {
  std::error_code error;
  fs::path resolved = fs::absolute(path, error);
  // A dangling link at the end: follow it by hand (weakly_canonical keeps the link's own
  // name), so that the lock and the write go to the file the link leads to.
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code linkError;
    // Ends at a path that is no link or whose target exists; links that lead round in a circle end
    // at the hop limit.
    if (!fs::is_symlink(resolved, linkError) || fs::exists(resolved, linkError)) break;
    const fs::path target = fs::read_symlink(resolved, linkError);
    if (linkError) break;
    // A relative target counts from the link's own folder: /a/b/out leading to ../r.txt becomes
    // /a/b/../r.txt, later tidied to /a/r.txt.
    resolved = target.is_absolute() ? target : resolved.parent_path() / target;
  }
  const fs::path canonical = fs::weakly_canonical(resolved, error);
  return (error ? resolved : canonical).lexically_normal().string();
}

std::optional<PathIdentity> IdentityOf(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) == 0) return PathIdentity{info.st_dev, info.st_ino, {}};
  const fs::path resolved(ResolvedPath(path));
  const fs::path parent = resolved.parent_path();
  if (stat(parent.empty() ? "." : parent.c_str(), &info) != 0) return std::nullopt;
  // Files yet to be made in one folder share its device and inode, so only the name tells a.csv
  // from b.csv there.
  return PathIdentity{info.st_dev, info.st_ino, resolved.filename().string()};
}

std::optional<std::string> CheckOutputPaths(const std::vector<NamedPath>& inputs,
                                            const std::vector<NamedPath>& outputs) {
  // The pointers lead into the caller's two vectors, which must stay unchanged while this runs.
  std::vector<std::pair<const NamedPath*, PathIdentity>> seen;
  for (const NamedPath& input : inputs) {
    if (!Named(input.path)) continue;
    if (auto identity = IdentityOf(input.path)) seen.emplace_back(&input, *identity);
  }
  // Entries below this index are inputs and the later ones outputs, which decides the message.
  const size_t inputCount = seen.size();
  for (const NamedPath& output : outputs) {
    if (!Named(output.path)) continue;
    struct stat info {};
    if (stat(output.path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
      return Describe(output) + ": is a folder; give a file name";
    }
    const auto identity = IdentityOf(output.path);
    if (!identity) continue;  // its folder is missing: the write will say so
    for (size_t i = 0; i < seen.size(); ++i) {
      if (!(seen[i].second == *identity)) continue;
      const NamedPath& other = *seen[i].first;
      if (i < inputCount) {
        return Describe(output) + ": is also the input " + Describe(other) +
               " (the same file); write the output elsewhere";
      }
      return Describe(output) + ": is also the output " + Describe(other) + " (the same file); give two files";
    }
    // Added only after its own comparison, so an output meets just the inputs and the outputs
    // before it.
    seen.emplace_back(&output, *identity);
  }
  return std::nullopt;
}

std::optional<std::string> CheckReplace(const NamedPath& output, bool force) {
  if (force || !Named(output.path) || IsStreamTarget(output.path)) return std::nullopt;
  std::error_code error;
  if (!fs::exists(output.path, error)) return std::nullopt;
  return Describe(output) + ": the file exists; add --force to replace it";
}

}  // namespace vantorel::study

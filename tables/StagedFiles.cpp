/*
 * Writes output files so that a failure shows before an existing file is touched. The calls go in
 * order: Claim, MayReplace, one Stage per output, then Commit; a call that returns false leaves
 * its message in error_. Locks pile up in locks_ and finished temporaries in staged_, which Commit
 * works through. A stream target skips all of this: Stage opens it, writes it and closes it at
 * once, so it has no part in Commit.
 */
#include "StagedFiles.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "CompressedStream.h"

namespace vantorel::tables {
namespace {

// Writes all of `bytes`, compressed when `target`'s name says so, and flushes them to the
// disk; a full disk may only show at the flush or the close, so each is checked. Closes
// `file` when asked to. On failure `reason` says why.
bool WriteWhole(std::FILE* file, const std::string& target, const std::string& bytes, std::string& reason, bool close) {
  study::StreamEncoder encoder(study::CompressionOf(target));
  bool written = encoder.Write(file, bytes, study::StreamEncoder::Flush::End);
  if (!written) reason = encoder.error();
  // EINVAL is what fsync gives for something that cannot be synced, such as a pipe, so it does not
  // count as a failed write.
  if (written && fsync(fileno(file)) != 0 && errno != EINVAL) written = false, reason = std::strerror(errno);
  // fclose comes before the test of `written`, so the file is closed even after a failed write,
  // while the first failure's reason is kept.
  if (close && std::fclose(file) != 0 && written) written = false, reason = std::strerror(errno);
  return written;
}

}  // namespace

bool StagedFiles::Claim(const std::vector<study::NamedPath>& inputs, const std::vector<study::NamedPath>& outputs,
                        bool force) {
  if (auto problem = study::CheckOutputPaths(inputs, outputs)) {
    error_ = *problem;
    return false;
  }
  for (const study::NamedPath& output : outputs) {
    // These get no lock and no entry in claimed_, so MayReplace does not look at them either.
    if (output.path.empty() || output.path == "-" || study::IsStreamTarget(output.path)) continue;
    auto lock = study::OutputLock::ForFile(output.path, output.option + " " + output.path, error_);
    if (!lock) return false;
    locks_.push_back(std::move(*lock));
    claimed_.push_back(output);
  }
  force_ = force;
  return true;
}

bool StagedFiles::MayReplace() {
  for (const study::NamedPath& output : claimed_) {
    if (auto problem = study::CheckReplace(output, force_)) {
      error_ = *problem;
      return false;
    }
  }
  return true;
}

bool StagedFiles::Stage(const std::string& option, const std::string& target, const std::string& bytes) {
  std::string reason;
  if (study::IsStreamTarget(target)) {
    std::FILE* file = std::fopen(target.c_str(), "wb");
    if (file == nullptr) reason = std::strerror(errno);
    if (file == nullptr || !WriteWhole(file, target, bytes, reason, true)) {
      error_ = option + " " + target + ": cannot be written (" + reason + ")";
      return false;
    }
    return true;
  }
  auto file = std::make_unique<study::AtomicFile>(target);
  std::string error;
  if (!file->Create(error)) {
    error_ = option + " " + error;
    return false;
  }
  // The stream belongs to the AtomicFile, so it is left open here. On failure `file` is destroyed
  // on return and never enters staged_.
  if (!WriteWhole(file->stream(), target, bytes, reason, false)) {
    error_ = option + " " + target + ": cannot be written (" + reason + ")";
    return false;
  }
  staged_.push_back({option, std::move(file)});
  return true;
}

bool StagedFiles::Commit() {
  for (Staged& s : staged_) {
    std::string error;
    if (!s.file->Commit(error)) {
      error_ = s.option + " " + error;
      return false;
    }
  }
  staged_.clear();
  return true;
}

bool WriteStandardOutput(const std::string& bytes) {
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
  // The flush comes first in the chain so that it runs even after a short fwrite.
  return std::fflush(stdout) == 0 && written && !std::ferror(stdout);
}

}  // namespace vantorel::tables

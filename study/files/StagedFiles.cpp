/*
 * Checks and locks output paths, writes results to temporaries and later renames them into place.
 * Claim comes first and fills claimed_; MayReplace goes through that list, so it has nothing to
 * refuse unless Claim ran. Stage, Open and StageRecord append an AtomicFile to staged_, which
 * Commit works through in order. Device targets bypass staged_ and are opened directly, so Commit
 * and Discard have no effect on them. A failing call leaves its reason in error_, which the next
 * failure overwrites.
 */
#include "StagedFiles.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace vantorel::study {
namespace {

bool Named(const std::string& path) { return !path.empty() && path != "-"; }

// "--output FILE", or the path alone when no option names it.
std::string Describe(const std::string& option, const std::string& path) {
  return option.empty() ? path : option + " " + path;
}

// What an AtomicFile's message (which names the file) is prefixed with for `option`.
std::string Prefix(const std::string& option) { return option.empty() ? std::string() : option + " "; }

// Writes all of `bytes`, compressed as `compression` says, and flushes them to the disk; a
// full disk may only show at the flush or the close, so each is checked. Closes `file`
// when asked to. On failure `reason` says why.
bool WriteWhole(std::FILE* file, Compression compression, std::string_view bytes, std::string& reason, bool close) {
  StreamEncoder encoder(compression);
  bool written = encoder.Write(file, bytes, StreamEncoder::Flush::End);
  if (!written) reason = encoder.error();
  // fsync gives EINVAL for something that cannot be synced, such as a pipe, so that alone does not
  // count as a failure.
  if (written && fsync(fileno(file)) != 0 && errno != EINVAL) written = false, reason = std::strerror(errno);
  // fclose stands before the test of written so that the file is closed even after a failed write,
  // while the first reason is kept.
  if (close && std::fclose(file) != 0 && written) written = false, reason = std::strerror(errno);
  return written;
}

}  // namespace

bool StagedFiles::Claim(const std::vector<NamedPath>& inputs, const std::vector<StagedOutput>& outputs, bool force) {
  std::vector<NamedPath> checked;
  for (const StagedOutput& output : outputs) {
    checked.push_back({output.option, output.path});
    // A device or pipe has no record beside it.
    if (output.withRecord && Named(output.path) && !IsStreamTarget(output.path)) {
      checked.push_back({"its record", RecordPathFor(output.path)});
    }
  }
  if (auto problem = CheckOutputPaths(inputs, checked)) {
    error_ = *problem;
    return false;
  }
  for (const StagedOutput& output : outputs) {
    // Only named paths that are not stream targets get a lock and an entry in claimed_, so
    // MayReplace does not ask for --force over a device or standard output.
    if (!Named(output.path) || IsStreamTarget(output.path)) continue;
    auto lock = OutputLock::ForFile(output.path, Describe(output.option, output.path), error_);
    if (!lock) return false;
    locks_.push_back(std::move(*lock));
    claimed_.push_back({{output.option, output.path}, output.withRecord ? RecordPathFor(output.path) : ""});
  }
  force_ = force;
  return true;
}

bool StagedFiles::MayReplace() {
  for (const Claimed& claimed : claimed_) {
    if (auto problem = CheckReplace(claimed.output, force_)) {
      error_ = *problem;
      return false;
    }
    std::error_code error;
    if (!force_ && !claimed.record.empty() && std::filesystem::exists(claimed.record, error)) {
      error_ = Describe(claimed.output.option, claimed.output.path) + ": its record " + claimed.record +
               " exists; add --force to replace it";
      return false;
    }
  }
  return true;
}

bool StagedFiles::Stage(const std::string& option, const std::string& target, std::string_view bytes,
                        Compression compression) {
  std::string reason;
  if (IsStreamTarget(target)) {
    std::FILE* file = std::fopen(target.c_str(), "wb");
    if (file == nullptr) reason = std::strerror(errno);
    // The null test comes first, so a failed open keeps its own reason and WriteWhole is not
    // handed a null file; its last argument makes it close the stream opened here.
    if (file == nullptr || !WriteWhole(file, compression, bytes, reason, true)) {
      error_ = Describe(option, target) + ": cannot be written (" + reason + ")";
      return false;
    }
    return true;
  }
  auto file = std::make_unique<AtomicFile>(target);
  std::string error;
  if (!file->Create(error)) {
    error_ = Prefix(option) + error;
    return false;
  }
  if (!WriteWhole(file->stream(), compression, bytes, reason, false)) {
    error_ = Describe(option, target) + ": cannot be written (" + reason + ")";
    return false;
  }
  // Reached only once the bytes are written whole; on the returns above, the local pointer still
  // owns the AtomicFile and destroys it, so Commit cannot meet a partial file.
  staged_.push_back({Prefix(option), std::move(file)});
  return true;
}

std::FILE* StagedFiles::Open(const std::string& option, const std::string& target) {
  if (IsStreamTarget(target)) {
    std::FILE* file = std::fopen(target.c_str(), "wb");
    if (file == nullptr) error_ = Describe(option, target) + ": cannot be written (" + std::strerror(errno) + ")";
    return file;
  }
  auto file = std::make_unique<AtomicFile>(target);
  std::string error;
  if (!file->Create(error)) {
    error_ = Prefix(option) + error;
    return nullptr;
  }
  // Fetched before the move, after which file is null. The AtomicFile in staged_ goes on owning
  // the stream, so the pointer must not be used after Commit or Discard.
  std::FILE* stream = file->stream();
  staged_.push_back({Prefix(option), std::move(file)});
  return stream;
}

bool StagedFiles::StageRecord(const std::string& target, std::string_view text) {
  const std::string path = RecordPathFor(target);
  const std::string failure = "the record could not be written: ";
  auto file = std::make_unique<AtomicFile>(path);
  std::string error;
  const bool staged = file->Create(error) && std::fwrite(text.data(), 1, text.size(), file->stream()) == text.size() &&
                      file->Flush(error);
  if (!staged) {
    // A short fwrite sets no error text, so the path stands in for it in the message.
    error_ = failure + (error.empty() ? path : error);
    return false;
  }
  staged_.push_back({failure, std::move(file)});
  return true;
}

bool StagedFiles::Commit() {
  for (Staged& s : staged_) {
    std::string error;
    if (!s.file->Commit(error)) {
      error_ = s.failure + error;
      return false;
    }
  }
  staged_.clear();
  return true;
}

bool WriteStandardOutput(const std::string& bytes) {
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
  // fflush runs even after a short write. Its result matters because fwrite may only have filled
  // the buffer, and ferror also catches an error left by earlier output.
  return std::fflush(stdout) == 0 && written && !std::ferror(stdout);
}

}  // namespace vantorel::study

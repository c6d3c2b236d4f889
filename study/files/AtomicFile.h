#pragma once
// Result files that are either complete or absent: written under a temporary name in the
// same folder (made by mkstemp: unpredictable, and created exclusively) and renamed over
// the final path only once every byte is written.
#include <sys/types.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace vantorel::study {

// `name` without the suffix that names an AtomicFile's temporary file after its final
// path (".tmp-" and six random characters), or `name` itself when it has none.
std::string_view WithoutTemporarySuffix(std::string_view name);

class AtomicFile {
 public:
  explicit AtomicFile(std::string finalPath) : finalPath_(std::move(finalPath)) {}
  // Removes the temporary file unless it was committed.
  ~AtomicFile() { Discard(); }
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Creates the temporary file with the permissions the user's umask gives new files.
  bool Create(std::string& error);
  std::FILE* stream() const { return file_; }
  const std::string& finalPath() const { return finalPath_; }
  const std::string& temporaryPath() const { return temporaryPath_; }
  // Flushes the stream to the disk, so that a full disk shows before anything is renamed.
  bool Flush(std::string& error);
  // Flushes the stream to the disk, closes it and renames the file over the final path.
  // On any failure the final path keeps what it held and the temporary file is removed.
  bool Commit(std::string& error);
  // Closes and removes the temporary file.
  void Discard();

 private:
  std::string finalPath_;
  std::string target_;  // finalPath_ with its links resolved
  std::string temporaryPath_;
  std::FILE* file_ = nullptr;
};

// Writes `contents` to `path` as one atomic replacement.
bool WriteFileAtomically(const std::string& path, std::string_view contents, std::string& error);

// Rewrites the existing regular file `path` in place with `contents` (no new file, so it
// may succeed on a full disk where WriteFileAtomically cannot): a last resort for a record
// that must not go on saying what is no longer true.
bool RewriteInPlace(const std::string& path, std::string_view contents, std::string& error);

// True for an existing path that is neither a regular file nor a folder (a device such as
// /dev/null, a named pipe): output streams straight into it, as into standard output;
// nothing is renamed over it and no record or lock is put beside it.
bool IsStreamTarget(const std::string& path);

// The process's umask, read without changing it (so that other threads are unaffected).
mode_t CurrentUmask();

}  // namespace vantorel::study

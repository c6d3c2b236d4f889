#pragma once
// One writer at a time: a lock on a result, held for the writer's whole life.
#include <optional>
#include <string>

namespace vantorel::study {

// An exclusive lock on a lock file. The operating system drops it when the holder dies,
// so a crashed writer never blocks the next one; the file records who holds it, so that
// a refused writer can say which process and host to look for.
//
// The lock file is made only as a new regular file (O_EXCL, O_NOFOLLOW) or opened as the
// regular file it already is: a link, pipe, device or folder at the lock path is refused,
// never written through, followed or removed.
class OutputLock {
 public:
  // Takes the lock on `lockPath` for the result `what`, or returns nothing and sets
  // `error` (naming the holder when another writer has it).
  static std::optional<OutputLock> Acquire(const std::string& lockPath, const std::string& what, std::string& error);

  // The lock of the result file `path`, wherever its name leads (see LockPathForFile).
  static std::optional<OutputLock> ForFile(const std::string& path, const std::string& what, std::string& error);
  // The lock of the folder of results `folder` (see LockPathForFolder).
  static std::optional<OutputLock> ForFolder(const std::string& folder, const std::string& what, std::string& error);

  OutputLock(OutputLock&& other) noexcept;
  OutputLock& operator=(OutputLock&& other) noexcept;
  OutputLock(const OutputLock&) = delete;
  OutputLock& operator=(const OutputLock&) = delete;
  // Removes the lock file (when the path still names it) and releases the lock.
  ~OutputLock();

 private:
  OutputLock(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  void Release();

  int fd_ = -1;
  std::string path_;
};

// The lock file of a result file: beside the file the path leads to, links resolved, so
// that every symbolic link to one result takes the same lock. (Hard links are names of one
// inode; a writer that writes into an existing file in place also locks the file itself:
// LockFileItself.)
std::string LockPathForFile(const std::string& path);
// The lock file of a folder of results, inside the folder the path leads to.
std::string LockPathForFolder(const std::string& folder);

// Locks the open file `fd` itself (an flock on its inode), for a writer that writes into
// an existing file in place: every name of the file, hard links included, meets this lock.
// Held until `fd` is closed. False, with `error`, when another process holds it.
bool LockFileItself(int fd, const std::string& what, std::string& error);

// This machine's host name ("unknown" if it cannot be read), as a lock names its holder.
std::string HostName();

// Whether a live process holds the lock at `lockPath` now (it is only looked at: nothing
// is created). A record that says "running" when no one holds its result's lock was left
// by a writer that died.
bool LockIsHeld(const std::string& lockPath);

}  // namespace vantorel::study

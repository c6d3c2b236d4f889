#include "OutputLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include "OutputPaths.h"

namespace vantorel::study {
namespace {

// "process 123 on node7", as the holder wrote it into the lock file.
std::string Holder(int fd) {
  char text[512] = {};
  const ssize_t n = pread(fd, text, sizeof text - 1, 0);
  std::string holder = n > 0 ? std::string(text, static_cast<size_t>(n)) : std::string();
  while (!holder.empty() && (holder.back() == '\n' || holder.back() == '\r')) holder.pop_back();
  return holder.empty() ? "another process" : holder;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Opens the lock file without following a link and without opening anything but a plain
// file: created new and exclusive, or else the regular file that is there (checked before
// opening, so that a pipe or device is never opened, and again after, against a swap).
int OpenLockFile(const std::string& lockPath, const std::string& what, std::string& error) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    if (errno != EEXIST) {
      error = what + ": cannot create the lock file " + lockPath + ": " + std::strerror(errno);
      return -1;
    }
    struct stat found {};
    if (lstat(lockPath.c_str(), &found) != 0) continue;  // removed meanwhile: create it
    if (!S_ISREG(found.st_mode)) {
      error = what + ": the lock path " + lockPath + " is not a lock file (" +
              (S_ISLNK(found.st_mode)    ? "a link"
               : S_ISFIFO(found.st_mode) ? "a named pipe"
               : S_ISDIR(found.st_mode)  ? "a folder"
                                         : "a device or socket") +
              "); it is left as it is: remove it or write elsewhere";
      return -1;
    }
    fd = open(lockPath.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      if (errno == ENOENT) continue;
      error = what + ": cannot open the lock file " + lockPath + ": " + std::strerror(errno);
      return -1;
    }
    struct stat opened {};
    if (fstat(fd, &opened) == 0 && SameFile(opened, found)) return fd;
    close(fd);
  }
  error = what + ": cannot take the lock " + lockPath + ": it keeps being replaced";
  return -1;
}

}  // namespace

std::string HostName() {
  char name[256] = {};
  return gethostname(name, sizeof name - 1) == 0 ? std::string(name) : std::string("unknown");
}

std::string LockPathForFile(const std::string& path) { return ResolvedPath(path) + ".lock"; }
std::string LockPathForFolder(const std::string& folder) {
  return (std::filesystem::path(ResolvedPath(folder)) / ".vantorel.lock").string();
}

std::optional<OutputLock> OutputLock::ForFile(const std::string& path, const std::string& what, std::string& error) {
  return Acquire(LockPathForFile(path), what, error);
}

std::optional<OutputLock> OutputLock::ForFolder(const std::string& folder, const std::string& what,
                                                std::string& error) {
  return Acquire(LockPathForFolder(folder), what, error);
}

std::optional<OutputLock> OutputLock::Acquire(const std::string& lockPath, const std::string& what,
                                              std::string& error) {
  // A holder removes the lock file when it ends. Whoever opened that file just before
  // then holds a lock on a file that no longer has the name; so after locking, the
  // descriptor must still be the file at the path, or the attempt starts again.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int fd = OpenLockFile(lockPath, what, error);
    if (fd < 0) return std::nullopt;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int code = errno;
      error = code == EWOULDBLOCK ? what + " is in use by " + Holder(fd) + " (lock file " + lockPath + ")"
                                  : what + ": cannot lock " + lockPath + ": " + std::strerror(code);
      close(fd);
      return std::nullopt;
    }
    struct stat held {};
    struct stat named {};
    if (fstat(fd, &held) == 0 && lstat(lockPath.c_str(), &named) == 0 && SameFile(held, named)) {
      // Who holds it, for a refused writer's message. The lock is the flock, not the text:
      // when the text cannot be written (a full disk, a file size limit) the lock holds
      // all the same and a refused writer hears of "another process".
      const std::string holder = "process " + std::to_string(getpid()) + " on " + HostName() + "\n";
      if (ftruncate(fd, 0) == 0 && pwrite(fd, holder.data(), holder.size(), 0) < 0) {
        [[maybe_unused]] const int ignored = ftruncate(fd, 0);
      }
      return OutputLock(fd, lockPath);
    }
    close(fd);
  }
  error = what + ": cannot take the lock " + lockPath + ": it keeps being replaced";
  return std::nullopt;
}

OutputLock::OutputLock(OutputLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

OutputLock& OutputLock::operator=(OutputLock&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

OutputLock::~OutputLock() { Release(); }

void OutputLock::Release() {
  if (fd_ < 0) return;
  // Only the file this lock made or took: whatever else has come to the path stays.
  struct stat held {};
  struct stat named {};
  if (fstat(fd_, &held) == 0 && lstat(path_.c_str(), &named) == 0 && SameFile(held, named)) unlink(path_.c_str());
  close(fd_);
  fd_ = -1;
}

bool LockFileItself(int fd, const std::string& what, std::string& error) {
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
  error = errno == EWOULDBLOCK ? what + " is being written by another process (through another name of the same file)"
                               : what + ": cannot lock the file: " + std::strerror(errno);
  return false;
}

bool LockIsHeld(const std::string& lockPath) {
  struct stat found {};
  if (lstat(lockPath.c_str(), &found) != 0 || !S_ISREG(found.st_mode)) return false;
  const int fd = open(lockPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  const bool held = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);
  return held;
}

}  // namespace vantorel::study

#include "OutputLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "ExperimentRecord.h"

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

}  // namespace

std::string LockPathForFile(const std::string& path) { return path + ".lock"; }
std::string LockPathForFolder(const std::string& folder) { return folder + "/.vantorel.lock"; }

std::optional<OutputLock> OutputLock::Acquire(const std::string& lockPath, const std::string& what,
                                              std::string& error) {
  // A holder removes the lock file when it ends. Whoever opened that file just before
  // then holds a lock on a file that no longer has the name; so after locking, the
  // descriptor must still be the file at the path, or the attempt starts again.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
      error = what + ": cannot create the lock file " + lockPath + ": " + std::strerror(errno);
      return std::nullopt;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int code = errno;
      error = code == EWOULDBLOCK ? what + " is in use by " + Holder(fd) + " (lock file " + lockPath + ")"
                                  : what + ": cannot lock " + lockPath + ": " + std::strerror(code);
      close(fd);
      return std::nullopt;
    }
    struct stat held {};
    struct stat named {};
    if (fstat(fd, &held) == 0 && stat(lockPath.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
        held.st_dev == named.st_dev) {
      const std::string holder = "process " + std::to_string(getpid()) + " on " + HostName() + "\n";
      if (ftruncate(fd, 0) != 0 || pwrite(fd, holder.data(), holder.size(), 0) != static_cast<ssize_t>(holder.size())) {
        error = what + ": cannot write the lock file " + lockPath + ": " + std::strerror(errno);
        unlink(lockPath.c_str());
        close(fd);
        return std::nullopt;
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
  unlink(path_.c_str());
  close(fd_);
  fd_ = -1;
}

}  // namespace vantorel::study

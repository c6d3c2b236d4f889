#pragma once
// One writer at a time: a lock on a result, held for the writer's whole life.
#include <optional>
#include <string>

namespace vantorel::study {

// An exclusive lock on a lock file. The operating system drops it when the holder dies,
// so a crashed writer never blocks the next one; the file records who holds it, so that
// a refused writer can say which process and host to look for.
class OutputLock {
 public:
  // Takes the lock on `lockPath` for the result `what`, or returns nothing and sets
  // `error` (naming the holder when another writer has it).
  static std::optional<OutputLock> Acquire(const std::string& lockPath, const std::string& what, std::string& error);

  OutputLock(OutputLock&& other) noexcept;
  OutputLock& operator=(OutputLock&& other) noexcept;
  OutputLock(const OutputLock&) = delete;
  OutputLock& operator=(const OutputLock&) = delete;
  // Removes the lock file and releases the lock.
  ~OutputLock();

 private:
  OutputLock(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  void Release();

  int fd_ = -1;
  std::string path_;
};

// The lock file of a result file, and of a folder of results.
std::string LockPathForFile(const std::string& path);
std::string LockPathForFolder(const std::string& folder);

}  // namespace vantorel::study

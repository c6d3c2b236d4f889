/*
 * Replaces files whole by writing a temporary neighbour, forcing it to disk and renaming it over
 * the target, with an in-place rewrite as the other way. An AtomicFile goes through Create, writes
 * to stream(), then Commit or Discard. A non-empty temporaryPath_ marks a file still to be
 * removed, which is what lets the destructor clean up after any early return.
 */
#include "AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "OutputPaths.h"

namespace vantorel::study {
namespace {

// A temporary file's name: the final path, this marker, and mkstemp's six characters.
constexpr std::string_view kTemporaryMarker = ".tmp-";
constexpr std::string_view kTemporaryTemplate = "XXXXXX";
constexpr std::string_view kTemporaryCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

}  // namespace

// Strips exactly 11 characters, so "a.csv.tmp-Ab12Cd" gives "a.csv" while "a.csv.tmp-Ab1" stays
// whole. The result is a view into `name` and lasts no longer than its text.
std::string_view WithoutTemporarySuffix(std::string_view name) {
  const size_t suffix = kTemporaryMarker.size() + kTemporaryTemplate.size();
  if (name.size() < suffix) return name;
  const std::string_view tail = name.substr(name.size() - suffix);
  if (!tail.starts_with(kTemporaryMarker) ||
      tail.substr(kTemporaryMarker.size()).find_first_not_of(kTemporaryCharacters) != std::string_view::npos) {
    return name;
  }
  return name.substr(0, name.size() - suffix);
}

mode_t CurrentUmask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // The value is octal: strtol skips the blank after the colon and reads "0022" as 022.
    if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::strtol(line.c_str() + 6, nullptr, 8));
  }
  // Without /proc: set and restore it (the only way the system offers).
  const mode_t mask = umask(022);
  umask(mask);
  return mask;
}

bool RewriteInPlace(const std::string& path, std::string_view contents, std::string& error) {
  // Without O_CREAT a missing file is an error, and O_NOFOLLOW refuses a link as the last part of
  // the path. O_TRUNC is left out so that the old contents are not dropped before the new ones are
  // written.
  const int fd = open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  struct stat info {};
  bool written = fd >= 0 && fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  for (size_t done = 0; written && done < contents.size();) {
    // pwrite may take only part of the data, so each round goes on from the offset already
    // reached.
    const ssize_t n = pwrite(fd, contents.data() + done, contents.size() - done, static_cast<off_t>(done));
    if (n <= 0) written = false;
    done += n > 0 ? static_cast<size_t>(n) : 0;
  }
  // Cut to length after writing: otherwise shorter contents would leave the old file's tail behind
  // them.
  written = written && ftruncate(fd, static_cast<off_t>(contents.size())) == 0 && fsync(fd) == 0;
  // Saved before close, which may change errno.
  const int code = errno;
  if (fd >= 0) close(fd);
  if (!written) error = path + ": cannot be written: " + std::strerror(code);
  return written;
}

bool IsStreamTarget(const std::string& path) {
  struct stat info {};
  // stat follows links, so a link to a device counts as one; a path that does not exist gives
  // false.
  return stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
}

bool AtomicFile::Create(std::string& error) {
  Discard();
  // Written beside the file the path leads to and renamed over that file, so that a
  // link to a result keeps leading to it.
  target_ = ResolvedPath(finalPath_);
  std::string pattern = target_ + std::string(kTemporaryMarker) + std::string(kTemporaryTemplate);
  // mkstemp overwrites the six X's in the buffer, so `pattern` holds the real name afterwards.
  // Lying in the target's folder keeps the later rename within one file system.
  const int fd = mkstemp(pattern.data());
  if (fd < 0) {
    error = finalPath_ + ": cannot be written: " + std::strerror(errno);
    return false;
  }
  temporaryPath_ = pattern;
  // mkstemp makes the file private; a result gets the permissions any new file would.
  if (fchmod(fd, 0666 & ~CurrentUmask()) != 0 || (file_ = fdopen(fd, "wb")) == nullptr) {
    error = finalPath_ + ": cannot be written: " + std::strerror(errno);
    // No stream owns the descriptor at this point, so Discard could not close it.
    close(fd);
    unlink(temporaryPath_.c_str());
    temporaryPath_.clear();
    return false;
  }
  return true;
}

bool AtomicFile::Flush(std::string& error) {
  // Both steps are needed: fflush hands the stream's buffer to the system, fsync sends it on to
  // the disk.
  if (file_ != nullptr && std::fflush(file_) == 0 && std::ferror(file_) == 0 && fsync(fileno(file_)) == 0) return true;
  error = finalPath_ + ": cannot be written: " + std::strerror(file_ == nullptr ? EBADF : errno);
  return false;
}

bool AtomicFile::Commit(std::string& error) {
  if (file_ == nullptr) {
    error = finalPath_ + ": nothing to write";
    return false;
  }
  bool written = std::fflush(file_) == 0 && std::ferror(file_) == 0 && fsync(fileno(file_)) == 0;
  int code = errno;
  // The stream is closed even after a failed flush, but its error counts only if nothing failed
  // earlier.
  if (std::fclose(file_) != 0 && written) {
    written = false;
    code = errno;
  }
  // fclose ends the stream even when it fails, so the pointer is cleared before Discard could
  // close it again.
  file_ = nullptr;
  if (written && std::rename(temporaryPath_.c_str(), target_.c_str()) == 0) {
    // The temporary name no longer exists after the rename; clearing it leaves the destructor
    // nothing to unlink.
    temporaryPath_.clear();
    return true;
  }
  if (written) code = errno;
  error = finalPath_ + ": cannot be written: " + std::strerror(code);
  Discard();
  return false;
}

void AtomicFile::Discard() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  if (!temporaryPath_.empty()) unlink(temporaryPath_.c_str());
  temporaryPath_.clear();
}

bool WriteFileAtomically(const std::string& path, std::string_view contents, std::string& error) {
  AtomicFile file(path);
  if (!file.Create(error)) return false;
  if (std::fwrite(contents.data(), 1, contents.size(), file.stream()) != contents.size()) {
    error = path + ": cannot be written: " + std::strerror(errno);
    return false;
  }
  return file.Commit(error);
}

}  // namespace vantorel::study

#include "StagedFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vantorel::cli {
namespace {

// A device or pipe (/dev/null, a named pipe): written straight into, never renamed over.
bool IsStreamTarget(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
}

}  // namespace

StagedFiles::~StagedFiles() {
  for (const Staged& s : staged_) std::remove(s.temporary.c_str());
}

bool StagedFiles::Stage(const std::string& option, const std::string& target, const std::string& bytes) {
  const bool direct = IsStreamTarget(target);
  Staged s{option, target, direct ? std::string() : target + ".tmp-" + std::to_string(getpid())};
  std::FILE* file = std::fopen(direct ? target.c_str() : s.temporary.c_str(), "wb");
  if (file == nullptr) {
    error_ = option + " " + target + ": cannot be written (" + std::strerror(errno) + ")";
    return false;
  }
  if (!direct) staged_.push_back(s);
  // A full disk may only show at the flush or the close: each is checked.
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  int saved = errno;
  if (written && std::fflush(file) != 0) written = false, saved = errno;
  if (written && fsync(fileno(file)) != 0 && errno != EINVAL) written = false, saved = errno;
  if (std::fclose(file) != 0 && written) written = false, saved = errno;
  if (!written) error_ = option + " " + target + ": cannot be written (" + std::strerror(saved) + ")";
  return written;
}

bool StagedFiles::Commit() {
  for (size_t i = 0; i < staged_.size(); ++i) {
    if (std::rename(staged_[i].temporary.c_str(), staged_[i].target.c_str()) != 0) {
      error_ = staged_[i].option + " " + staged_[i].target + ": cannot be written (" + std::strerror(errno) + ")";
      return false;
    }
    staged_[i].temporary.clear();
  }
  staged_.clear();
  return true;
}

bool WriteStandardOutput(const std::string& bytes) {
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
  return std::fflush(stdout) == 0 && written && !std::ferror(stdout);
}

}  // namespace vantorel::cli

#pragma once
// Outputs that appear together or not at all: each is written whole to a temporary file
// beside its target, every write checked, and only when all are complete are they renamed
// into place. On any failure the temporaries are removed and existing files stay as
// they were. A device or pipe as a target is written into directly.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AtomicFile.h"
#include "OutputLock.h"
#include "OutputPaths.h"

namespace vantorel::tables {

class StagedFiles {
 public:
  StagedFiles() = default;
  StagedFiles(const StagedFiles&) = delete;
  StagedFiles& operator=(const StagedFiles&) = delete;

  // Before any work: checks the outputs against the inputs and each other (a folder as an
  // output is refused) and takes each file output's lock, held until this object goes.
  // False (and error()) when one may not be written.
  bool Claim(const std::vector<study::NamedPath>& inputs, const std::vector<study::NamedPath>& outputs, bool force);
  // Once the input has been read and checked, before anything is written: refuses an
  // existing claimed file unless `force` was given. False (and error()) when refused.
  bool MayReplace();

  // Writes `bytes` to a temporary beside `target`, compressed when its name ends in .gz or
  // .zst (CompressedStream.h); false (and error()) on any failure.
  // `option` names the output in messages, e.g. "--table".
  bool Stage(const std::string& option, const std::string& target, const std::string& bytes);
  // Renames every staged file into place; false (and error()) if one cannot be.
  bool Commit();

  const std::string& error() const { return error_; }

 private:
  struct Staged {
    std::string option;
    std::unique_ptr<study::AtomicFile> file;
  };
  std::vector<study::OutputLock> locks_;
  std::vector<study::NamedPath> claimed_;
  bool force_ = false;
  std::vector<Staged> staged_;
  std::string error_;
};

// Writes `bytes` to standard output and flushes it; false if any of it was not written.
bool WriteStandardOutput(const std::string& bytes);

}  // namespace vantorel::tables

#pragma once
// The one way a result is written and replaced, for every front end: the runner's results,
// tables and pictures, the app's exports and Python's outputs.
//
// Before any work the outputs are checked against the inputs and each other (a folder as
// an output is refused) and each file output is locked, its record beside it under the
// same lock. An existing file or record is replaced only when the user said so (force).
// Each output is written whole under an unpredictable temporary name beside it
// (AtomicFile), every write checked, and only when all are complete are they renamed into
// place, in the order they were staged. On any failure the temporaries are removed and the
// existing files stay as they were. A device or pipe as an output is written into
// directly, without a lock or a record.
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "AtomicFile.h"
#include "CompressedStream.h"
#include "OutputLock.h"
#include "OutputPaths.h"

namespace vantorel::study {

// An output: the option that names it in messages ("--output", "--table"; nothing for a
// path named by itself), its path, and whether it is a result with its record
// (RecordPathFor) beside it.
struct StagedOutput {
  std::string option;
  std::string path;
  bool withRecord = false;
};

class StagedFiles {
 public:
  StagedFiles() = default;
  StagedFiles(const StagedFiles&) = delete;
  StagedFiles& operator=(const StagedFiles&) = delete;

  // Before any work: checks the outputs (and their records) against the inputs and each
  // other and takes each file output's lock, held until this object goes. Standard output
  // ("-" or nothing) is left out. False (and error()) when one may not be written.
  bool Claim(const std::vector<NamedPath>& inputs, const std::vector<StagedOutput>& outputs, bool force);
  // Once the input has been read and checked, before anything is written: refuses an
  // existing claimed file, or its record, unless `force` was given. False (and error()).
  bool MayReplace();

  // Writes `bytes` to a temporary beside `target`, compressed as `compression` says (see
  // CompressedStream.h), or into the device `target`; false (and error()) on any failure.
  // `option` names the output in messages, e.g. "--table".
  bool Stage(const std::string& option, const std::string& target, std::string_view bytes, Compression compression);
  // A stream for rows written as they are made: a temporary beside `target`, which the
  // caller writes, checking every write, and hands back open (RowWriter::Release) for
  // Commit; or a stream opened on the device `target`, which the caller closes. Null (and
  // error()) when it cannot be made.
  std::FILE* Open(const std::string& option, const std::string& target);
  // The record of the claimed output `target`, staged after it, so that the two are put in
  // place together or not at all. False (and error()) on any failure.
  bool StageRecord(const std::string& target, std::string_view text);
  // Renames every staged file into place, in the order staged; false (and error()) if one
  // cannot be.
  bool Commit();
  // Removes what is staged: the final paths keep what they held.
  void Discard() { staged_.clear(); }

  const std::string& error() const { return error_; }

 private:
  struct Staged {
    std::string failure;  // what a failure to put it in place begins with
    std::unique_ptr<AtomicFile> file;
  };
  // A claimed file output, as messages name it, and its record's path (empty: none).
  struct Claimed {
    NamedPath output;
    std::string record;
  };
  std::vector<OutputLock> locks_;
  std::vector<Claimed> claimed_;
  bool force_ = false;
  std::vector<Staged> staged_;
  std::string error_;
};

// Writes `bytes` to standard output and flushes it; false if any of it was not written.
bool WriteStandardOutput(const std::string& bytes);

}  // namespace vantorel::study

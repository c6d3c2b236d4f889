#include "SweepResume.h"

#include "StreamChoice.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

#include "AtomicFile.h"
#include "CompressedStream.h"
#include "SummaryRow.h"
#include "OutputLock.h"
#include "OutputPaths.h"
#include "TaskStreams.h"
#include "WholeNumber.h"

namespace vantorel::study {
namespace {

// Checks one complete row and marks its task done; `where` names the line for messages.
std::optional<std::string> TakeRow(const std::string& line, const std::string& where, const SweepSetup& setup,
                                   ExistingRows& existing) {
  int64_t number = 0;
  if (auto problem = CheckTaskRow(line, setup, number)) return where + ": " + *problem;
  if (!setup.shard.Holds(number)) {
    return where + ": task " + std::to_string(number) + " belongs to another shard than " +
           std::to_string(setup.shard.index) + "/" + std::to_string(setup.shard.count);
  }
  const auto slot = static_cast<size_t>(setup.shard.Slot(number));
  if (existing.done[slot]) return where + ": task " + std::to_string(number) + " appears twice";
  existing.done[slot] = true;
  ++existing.doneCount;
  existing.completeBytes += line.size() + 1;
  return std::nullopt;
}

// A compressed output cannot be cut after its last whole row in place: its header and whole
// rows (the first `completeBytes` of its text) are written again, as one whole compressed
// stream, into a new file that then takes the output's name, so that nothing cut is left
// in it; the new rows follow in a stream of their own. The new file is locked before it
// takes the name, as the one it replaces is; on success `fd` is it, open at its end.
std::optional<std::string> RewriteWholeRows(const std::string& path, uintmax_t completeBytes, const std::string& what,
                                            int& fd) {
  AtomicFile staged(path);
  std::string error;
  if (!staged.Create(error)) return "--output " + error;
  // Kept open past Commit's close: the lock and the place to continue from.
  const int kept = fcntl(fileno(staged.stream()), F_DUPFD_CLOEXEC, 0);
  if (kept < 0) return what + ": cannot be written (" + std::strerror(errno) + ")";
  const auto fail = [&](std::string message) {
    close(kept);
    return message;
  };
  if (!LockFileItself(kept, what, error)) return fail(error);
  StreamDecoder in;
  if (!in.Open(path)) return fail("--resume " + in.error());
  StreamEncoder out(CompressionOf(path));
  std::vector<char> chunk(size_t{1} << 16);
  for (uintmax_t left = completeBytes; left > 0;) {
    const size_t got = in.Read(chunk.data(), static_cast<size_t>(std::min<uintmax_t>(chunk.size(), left)));
    if (got == 0) return fail("--resume " + (in.error().empty() ? path + ": changed while it was read" : in.error()));
    if (!out.Write(staged.stream(), std::string_view(chunk.data(), got), StreamEncoder::Flush::None)) {
      return fail(what + ": cannot be written (" + out.error() + ")");
    }
    left -= got;
  }
  if (!out.Write(staged.stream(), {}, StreamEncoder::Flush::End)) {
    return fail(what + ": cannot be written (" + out.error() + ")");
  }
  if (!staged.Commit(error)) return fail("--output " + error);
  fd = kept;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> CheckTaskRow(std::string_view line, const SweepSetup& setup, int64_t& number) {
  const int64_t tasks = setup.grid.TaskCount();
  if (!ParseWhole(line.substr(0, line.find(',')), number) || number < 1 || number > tasks) {
    return "not a task of this sweep of " + std::to_string(tasks) + " tasks";
  }
  const TaskSettings& settings = setup.settings;
  const std::string start = StateText(TaskStream(settings.kind, settings.seed, settings.spacing, number));
  static const auto builtIn = std::ranges::count(SummaryHeader(), ',');
  const auto columns = builtIn + static_cast<std::ptrdiff_t>(settings.own.size());
  if (!line.starts_with(TaskRowPrefix(setup.grid.Task(number), settings.switchChangesColumn, settings.kind, start)) ||
      std::ranges::count(line, ',') != columns) {
    return "task " + std::to_string(number) +
           " does not match this sweep (its parameters, switches, seed, generator or spacing differ, or the row is "
           "short)";
  }
  return std::nullopt;
}

std::optional<std::string> ReadExistingRows(const std::string& path, const SweepSetup& setup, ExistingRows& existing) {
  const std::string header = SummaryHeader(setup.settings.own);
  existing.done.assign(static_cast<size_t>(setup.shard.Size(setup.grid.TaskCount())), false);
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return std::nullopt;
  if (!std::filesystem::is_regular_file(path, error)) {
    return "--resume " + path + ": not a regular file, so it holds no rows to continue";
  }
  StreamDecoder in;
  if (!in.Open(path)) return "--resume " + in.error();
  // Line by line: a line ends at its line break; what follows the last one was cut short.
  std::string pending;
  std::vector<char> chunk(size_t{1} << 16);
  int64_t lineNumber = 0;
  const auto take = [&](const std::string& line) -> std::optional<std::string> {
    const std::string where = "--resume " + path + ": line " + std::to_string(++lineNumber);
    if (existing.hasHeader) return TakeRow(line, where, setup, existing);
    if (line + "\n" != header) {
      // A file of an earlier version keeps its columns; rows of this version's would not fit them.
      if (const auto added = ColumnsAddedSince(line); !added.empty()) {
        return where + ": " + EarlierVersionText(added) +
               ": a resumed file keeps one set of columns, so resume it with the version that wrote it (its "
               "record names it), or write the sweep to a new output";
      }
      return where + ": not the header of a sweep's output (" + line + ")";
    }
    existing.hasHeader = true;
    existing.completeBytes = line.size() + 1;
    return std::nullopt;
  };
  while (const size_t got = in.Read(chunk.data(), chunk.size())) {
    pending.append(chunk.data(), got);
    size_t start = 0;
    for (size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1) {
      if (auto problem = take(pending.substr(start, end - start))) return problem;
    }
    pending.erase(0, start);
  }
  // A compressed file cut inside its data (its writer killed) holds what its writer last
  // flushed, which ends with whole rows; corrupt data is refused.
  if (!in.error().empty() && !in.cut()) return "--resume " + in.error();
  // A row (or header) cut short by a killed process: dropped, its task runs again.
  if (!existing.hasHeader && !pending.empty() && !header.starts_with(pending)) {
    return "--resume " + path + ": line " + std::to_string(lineNumber + 1) + ": not the header of a sweep's output";
  }
  return std::nullopt;
}

std::optional<std::string> OpenSweepOutput(const SweepOptions& options, const ExistingRows& existing,
                                           std::FILE*& file) {
  file = stdout;
  if (options.ToDevice()) file = std::fopen(options.output.c_str(), "wb");
  if (file == nullptr) return "--output " + options.output + ": cannot be written (" + std::strerror(errno) + ")";
  if (!options.ToFile()) return std::nullopt;
  // The rows are written into the file in place, so the file itself is locked as well as
  // its path: a second writer reaching it by another name (a hard link) meets this lock.
  // Nothing is cut or emptied before the lock is held.
  const std::string what = "--output " + options.output;
  const int fd = open(ResolvedPath(options.output).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) return what + ": cannot be written (" + std::strerror(errno) + ")";
  std::string error;
  if (!LockFileItself(fd, what, error)) {
    close(fd);
    return error;
  }
  if (existing.hasHeader && CompressionOf(options.output) != Compression::None) {
    int rewritten = -1;
    auto problem = RewriteWholeRows(options.output, existing.completeBytes, what, rewritten);
    close(fd);  // the file replaced, or kept as it was
    if (problem) return problem;
    file = fdopen(rewritten, "ab");
    if (file == nullptr) {
      close(rewritten);
      return what + ": cannot be written (" + std::strerror(errno) + ")";
    }
    return std::nullopt;
  }
  const off_t keep = existing.hasHeader ? static_cast<off_t>(existing.completeBytes) : 0;
  if (ftruncate(fd, keep) != 0) {
    const int code = errno;
    close(fd);
    return what + ": cannot be truncated (" + std::strerror(code) + ")";
  }
  file = fdopen(fd, "ab");
  if (file == nullptr) {
    close(fd);
    return what + ": cannot be written (" + std::strerror(errno) + ")";
  }
  return std::nullopt;
}

}  // namespace vantorel::study

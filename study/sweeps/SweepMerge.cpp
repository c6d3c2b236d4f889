/*
 * Joins the CSV outputs of a sweep's shards into one text ordered by task number, and writes it
 * only after every piece has passed its checks. MergeSweep claims the output, then takes the
 * header, record and optional plan of the first piece as the measure for all of them. It collects
 * the rows, sorts them, looks for repeats and gaps, and finally stages the text and its record and
 * commits them. The rows are views into the piece texts, which must stay unchanged in memory until
 * the merged text is built.
 */
#include "SweepMerge.h"

#include <algorithm>
#include <filesystem>
#include <string_view>

#include "CompressedStream.h"
#include "ExperimentRecord.h"
#include "OutputPaths.h"
#include "Provenance.h"
#include "SummaryRow.h"
#include "SweepResume.h"
#include "StagedFiles.h"
#include "SweepSetup.h"
#include "WholeNumber.h"

namespace vantorel::study {
namespace {

struct Row {
  int64_t task;
  std::string_view text;  // without its newline
};

std::optional<std::string> ReadPiece(const std::string& path, std::string& text) {
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  // A missing file gets its own message before the error code is looked at. Other failures of the
  // status call go on to ReadWholeText, whose result is returned.
  if (status.type() == std::filesystem::file_type::not_found) {
    return path + ": cannot be read (no such file); run its shard (again), or leave it out";
  }
  if (!error && status.type() != std::filesystem::file_type::regular) {
    return path + ": not a regular file, so not the output of a shard";
  }
  return ReadWholeText(path, text);
}

// Without a line break find returns npos, and the whole text counts as the line.
std::string_view FirstLine(std::string_view text) { return text.substr(0, text.find('\n')); }

std::optional<std::string> ReadPieceRecord(const std::string& piece, RecordSummary& record) {
  const std::string path = RecordPathFor(piece);
  std::error_code ignored;
  if (!std::filesystem::exists(path, ignored)) {
    return piece + ": has no record (" + path + "), so it cannot be shown to belong to this sweep";
  }
  std::string error;
  auto read = ReadRecord(path, error);
  if (!read) return error;
  record = std::move(*read);
  return std::nullopt;
}

// The rows after the header, each with its task number: whole rows of the sweep's
// columns, each of the plan's task of that number when there is a plan.
std::optional<std::string> TakeRows(const std::string& piece, std::string_view text, const SweepSetup* plan,
                                    std::vector<Row>& rows) {
  // Every comma counts as a separator. There is one more field than commas, hence the + 1 in the
  // message below.
  const auto columns = std::ranges::count(FirstLine(text), ',');
  size_t start = text.find('\n') + 1;
  for (int64_t line = 2; start < text.size(); ++line) {
    const size_t end = text.find('\n', start);
    const std::string_view row = text.substr(start, end - start);
    const std::string where = piece + ": line " + std::to_string(line) + ": ";
    int64_t task = 0;
    if (plan != nullptr) {
      if (auto problem = CheckTaskRow(row, *plan, task)) return where + *problem;
    } else if (!ParseWhole(row.substr(0, row.find(',')), task) || task < 1) {
      return where + "not a row of a sweep (no task number)";
    }
    if (std::ranges::count(row, ',') != columns) {
      return where + "task " + std::to_string(task) + " has " + std::to_string(std::ranges::count(row, ',') + 1) +
             " fields where the header has " + std::to_string(columns + 1) + ": a row cut short or run together";
    }
    rows.push_back({task, row});
    start = end + 1;
  }
  return std::nullopt;
}

// "3,5": the first five tasks found more than once, or nothing.
std::string Repeated(const std::vector<Row>& sorted) {
  std::string repeated;
  int found = 0;
  for (size_t i = 1; i < sorted.size() && found < 5; ++i) {
    // Needs the rows sorted by task. The second test reports a task once however often it occurs:
    // for 3,3,3,5,5 the third 3 is skipped because the row two places back is also 3, and the
    // result is "3,5".
    if (sorted[i].task != sorted[i - 1].task || (i > 1 && sorted[i - 2].task == sorted[i].task)) continue;
    repeated += (found++ ? "," : "") + std::to_string(sorted[i].task);
  }
  return repeated;
}

}  // namespace

std::optional<std::string> MergeSweep(const MergeRequest& request, MergeOutcome& outcome) {
  const std::string& first = request.pieces.front();
  // The output may be one of the pieces, but neither it nor its record may be any other
  // input: a piece's record, or (through a link) another piece's file.
  const auto outputIdentity = IdentityOf(request.output);
  bool outputIsPiece = false;
  std::vector<NamedPath> inputs;
  for (const std::string& piece : request.pieces) {
    if (outputIdentity && IdentityOf(piece) == outputIdentity) {
      outputIsPiece = true;  // it and its record are read whole before they are replaced
      continue;
    }
    inputs.push_back({"", piece});
    inputs.push_back({"", RecordPathFor(piece)});
  }
  // A device or pipe is written into, as standard output is: no record beside it.
  StagedFiles files;
  if (!files.Claim(inputs, {{"", request.output, true}}, request.force || outputIsPiece) || !files.MayReplace()) {
    return files.error();
  }

  // Sized for all pieces at once, because growing the vector later could move the strings and
  // leave the header and rows pointing at storage that is gone.
  std::vector<std::string> texts(request.pieces.size());
  if (auto problem = ReadPiece(first, texts[0])) return problem;
  const std::string_view header = FirstLine(texts[0]);
  if (texts[0].empty()) return first + ": empty; its shard wrote nothing, so run it again";
  if (!IsSummaryHeader(header)) {
    // Its rows are checked against the tasks this version plans, and the merged record
    // would name this version: pieces of an earlier version are merged by that version.
    if (const auto added = ColumnsAddedSince(header); !added.empty()) {
      return first + ": " + EarlierVersionText(added) +
             ": merge its pieces with the version that wrote them (their records name it)";
    }
    return first + ": not the output of a sweep (line 1 is not a sweep's header: " + Cut(header) + ")";
  }
  RecordSummary firstRecord;
  if (auto problem = ReadPieceRecord(first, firstRecord)) return problem;
  SweepSetup plan;
  if (request.planOf) {
    if (auto problem = request.planOf(RecordPathFor(first), plan)) return problem;
  }
  std::vector<Row> rows;
  // The first piece goes through the same checks as the rest; only its text is already read, and
  // reading it again would invalidate the header view.
  for (size_t i = 0; i < request.pieces.size(); ++i) {
    const std::string& piece = request.pieces[i];
    if (i > 0) {
      if (auto problem = ReadPiece(piece, texts[i])) return problem;
    }
    if (texts[i].empty()) return piece + ": empty; its shard wrote nothing, so run it again";
    if (FirstLine(texts[i]) != header) return piece + ": its header differs from that of " + first;
    if (!texts[i].empty() && texts[i].back() != '\n') {
      return piece + ": its last row is cut short; run its shard again with --resume";
    }
    RecordSummary record;
    if (auto problem = ReadPieceRecord(piece, record)) return problem;
    // The record's word alone is not enough, since a writer that stopped abruptly can leave
    // "running" behind. The piece is refused only if LiveStatus, given the lock's path, still says
    // so.
    if (record.status == "running" && LiveStatus(record, LockPathForFile(piece)) == "running") {
      return piece +
             ": is still being written (its record says running and its writer holds the lock); merge "
             "once its shard has ended";
    }
    if (record.identity != firstRecord.identity) {
      return piece + ": belongs to another experiment than " + first + " (identity = \"" + record.identity +
             "\", not \"" + firstRecord.identity + "\")";
    }
    if (auto problem = TakeRows(piece, texts[i], request.planOf ? &plan : nullptr, rows)) return problem;
  }

  // The checks below depend on this order: equal tasks become neighbours, and the last row has the
  // highest number.
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.task < b.task; });
  if (const std::string repeated = Repeated(rows); !repeated.empty()) {
    return "tasks found more than once: " + repeated;
  }
  const auto count = static_cast<int64_t>(rows.size());
  const int64_t sweepTasks = request.planOf ? plan.grid.TaskCount() : firstRecord.sweepTasks;
  // A sweep size of 0 skips this check.
  if (sweepTasks > 0 && !rows.empty() && rows.back().task > sweepTasks) {
    return "task " + std::to_string(rows.back().task) + " is beyond the sweep's " + std::to_string(sweepTasks) +
           " tasks";
  }
  // With repeats already refused, the right count and the right last number together mean that 1
  // to tasks are all there. For 4 tasks, the rows 1,2,4,5 have the right count but end at 5. When
  // there are no rows the count differs first, so back() is not reached.
  if (request.tasks > 0 && (count != request.tasks || rows.back().task != request.tasks)) {
    return std::to_string(count) + " of " + std::to_string(request.tasks) +
           " tasks present (the last: " + (rows.empty() ? std::string("none") : std::to_string(rows.back().task)) +
           "); run the missing shards again with --resume";
  }
  const int64_t expected = request.tasks > 0 ? request.tasks : sweepTasks;
  outcome.rows = count;
  outcome.status = count == expected
                       ? std::string("complete")
                       : "incomplete: " + std::to_string(count) + " of " + std::to_string(expected) + " tasks";

  std::string merged;
  size_t size = 0;
  for (const std::string& text : texts) size += text.size();
  // The sum is more than enough, since the header of every piece but one is dropped.
  merged.reserve(size);
  merged.append(header).append("\n");
  for (const Row& row : rows) merged.append(row.text).append("\n");
  // Set before the first write and cleared only after the commit, so a return in between is
  // reported as a failed write and the earlier ones as faults of the request or the pieces.
  outcome.writeFailed = true;
  if (!files.Stage("", request.output, merged, CompressionOf(request.output))) return files.error();
  if (!IsStreamTarget(request.output)) {
    Provenance provenance = StartProvenance(expected);
    provenance.tasksDone = count;
    provenance.sweepTasks = expected;
    provenance.status = outcome.status;
    provenance.ended = UtcNow();
    // The experiment text can come from the first record because all pieces were found to share
    // its identity; the provenance after it is new and describes this merge.
    if (!files.StageRecord(request.output, firstRecord.experimentText + "\n" + ProvenanceText(provenance))) {
      return files.error();
    }
  }
  // The output and its record were only staged so far; one commit covers both.
  if (!files.Commit()) return files.error();
  outcome.writeFailed = false;
  return std::nullopt;
}

}  // namespace vantorel::study

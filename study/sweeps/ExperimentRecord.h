#pragma once
// The record beside every result: the complete experiment that made it, in the form a
// --config file takes, its identity, and how and where it was made.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vantorel::study {

// Everything that determines a result's rows, as (option name, TOML value) pairs in the
// order the options are listed. Values are written as TOML text: TomlNumber, TomlText...
struct Experiment {
  std::string command;  // "run" or "sweep"
  std::vector<std::pair<std::string, std::string>> values;

  void Add(std::string key, std::string tomlValue) { values.emplace_back(std::move(key), std::move(tomlValue)); }
};

std::string TomlNumber(double value);  // shortest text that reads back as the same double
std::string TomlInteger(int64_t value);
std::string TomlText(const std::string& text);  // a quoted, escaped TOML string
std::string TomlBool(bool value);
std::string TomlArray(const std::vector<std::string>& tomlValues);

// A short fingerprint of the experiment (not of where or when it ran): two results with
// the same identity come from the same rows-determining settings.
std::string Identity(const Experiment& experiment);

// How the making of a result went.
struct Provenance {
  std::string version;  // program version, commit and whether the tree had changes
  std::vector<std::string> commandLine;
  std::string host;
  int cores = 0;
  std::string started;  // UTC, ISO 8601
  std::string ended;    // empty while running
  int64_t tasksDone = 0;
  int64_t tasksTotal = 0;
  std::string status;      // "running", "complete", "interrupted at ...", "failed: ..."
  std::string shard;       // "K/N" for one shard of a sweep, else empty
  int64_t sweepTasks = 0;  // the whole sweep's tasks (all shards), for sweeps
};

// The record's text: the experiment's keys, its identity, then [provenance].
std::string RecordText(const Experiment& experiment, const Provenance& provenance);
// The [provenance] table alone, as it ends a record.
std::string ProvenanceText(const Provenance& provenance);

// What later readers need from a record.
struct RecordSummary {
  std::string command;
  std::string identity;
  std::string status;
  std::string shard;
  int64_t tasksDone = 0;
  int64_t tasksTotal = 0;
  int64_t sweepTasks = 0;
  std::string experimentText;           // the record's lines up to and including its identity
  std::vector<std::string> statistics;  // a sweep's own statistics, as their expressions
};

// Reads a record; nothing (and `error` set) when it is missing or not a record.
std::optional<RecordSummary> ReadRecord(const std::string& path, std::string& error);

// The status a record gives, read with its writer's lock: "running" while no live process
// holds `lockPath` means that the writer died (kill -9, a lost node) without saying so,
// and is read as "interrupted (...)".
std::string LiveStatus(const RecordSummary& record, const std::string& lockPath);

// Makes the own statistics that the record beside a sweep summary lists known to
// FindOwnStatisticColumn, so that a reader finds every column of the summary, named ones
// and arithmetic included. A summary without a readable record is left as it is.
void KnowRecordedStatistics(const std::string& resultPath);

// The time now, UTC, as ISO 8601 to the second.
std::string UtcNow();

}  // namespace vantorel::study

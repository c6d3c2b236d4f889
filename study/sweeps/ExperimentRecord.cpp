/*
 * Writes an experiment as TOML text with a fingerprint of that text, and reads such a record back.
 * RecordText puts the experiment's lines first, then the identity hashed from those same lines,
 * then the provenance, so host, times and status do not affect the identity. ReadRecord parses the
 * file for its values, then reads it again as plain text to keep the lines up to the identity.
 * Since the hash covers the text, a change in key order or in how a value is spelled gives another
 * identity.
 */
#include "ExperimentRecord.h"

#include <cstdio>
#include <ctime>
#include <fstream>

#include <toml++/toml.h>

#include "BoundedToml.h"
#include "NumberFormat.h"
#include "OutputLock.h"
#include "OutputPaths.h"
#include "Statistics.h"

namespace vantorel::study {
namespace {

std::string Hex64(uint64_t value) {
  // Sixteen digits and the terminator. Leading zeros are kept, so 255 becomes 00000000000000ff and
  // an identity is 32 digits long whatever the hashes.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

// FNV-1a over the bytes: a fingerprint, not a defence against forgery.
uint64_t Fnv1a(const std::string& bytes, uint64_t hash = 0xcbf29ce484222325ull) {
  // The bytes are taken as unsigned: where char is signed, 0xc3 would widen to a negative number
  // and flip the hash's upper bits too.
  for (const unsigned char c : bytes) {
    hash ^= c;
    hash *= 0x100000001b3ull;
  }
  return hash;
}

std::string ExperimentLines(const Experiment& experiment) {
  std::string text = "command = " + TomlText(experiment.command) + "\n";
  // Values must already be TOML text, since they are neither quoted nor escaped here.
  for (const auto& [key, value] : experiment.values) text += key + " = " + value + "\n";
  return text;
}

}  // namespace

std::string TomlNumber(double value) {
  const std::string text = FormatDouble(value);
  // TOML has no "-0" integer; it reads "-0.0" back as the same double.
  return text == "-0" ? "-0.0" : text;
}

std::string TomlInteger(int64_t value) { return std::to_string(value); }

std::string TomlText(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    switch (c) {
      case '"':
        quoted += "\\\"";
        break;
      case '\\':
        quoted += "\\\\";
        break;
      case '\n':
        quoted += "\\n";
        break;
      case '\t':
        quoted += "\\t";
        break;
      case '\r':
        quoted += "\\r";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
          quoted += escape;
        } else {
          quoted += c;
        }
    }
  }
  return quoted + "\"";
}

std::string TomlBool(bool value) { return value ? "true" : "false"; }

std::string TomlArray(const std::vector<std::string>& tomlValues) {
  std::string text = "[";
  for (size_t i = 0; i < tomlValues.size(); ++i) text += (i ? ", " : "") + tomlValues[i];
  return text + "]";
}

std::string Identity(const Experiment& experiment) {
  // Two passes with different offsets make a 128-bit fingerprint.
  const std::string lines = ExperimentLines(experiment);
  return Hex64(Fnv1a(lines)) + Hex64(Fnv1a(lines, 0x6c62272e07bb0142ull));
}

std::string RecordText(const Experiment& experiment, const Provenance& p) {
  std::string text =
      "# The experiment that made the result beside this record, and how it went. With\n"
      "# `vantorel-cli " +
      experiment.command + " --config THIS-FILE --output OTHER.csv` it is made again.\n";
  text += ExperimentLines(experiment);
  // This has to come before [provenance], because TOML assigns keys after a table header to that
  // table. ReadRecord also ends the experiment's text at this line, so its spelling must match
  // there.
  text += "identity = " + TomlText(Identity(experiment)) + "\n\n";
  return text + ProvenanceText(p);
}

std::string ProvenanceText(const Provenance& p) {
  std::string text = "[provenance]\n";
  text += "status = " + TomlText(p.status) + "\n";
  text += "tasks_done = " + TomlInteger(p.tasksDone) + "\n";
  text += "tasks_total = " + TomlInteger(p.tasksTotal) + "\n";
  // A shard or a sweep's task count is written only where there is one; ReadRecord gives an empty
  // string or 0 for the missing key.
  if (!p.shard.empty()) text += "shard = " + TomlText(p.shard) + "\n";
  if (p.sweepTasks > 0) text += "sweep_tasks = " + TomlInteger(p.sweepTasks) + "\n";
  text += "version = " + TomlText(p.version) + "\n";
  std::vector<std::string> words;
  for (const std::string& word : p.commandLine) words.push_back(TomlText(word));
  text += "command_line = " + TomlArray(words) + "\n";
  text += "host = " + TomlText(p.host) + "\n";
  text += "cores = " + TomlInteger(p.cores) + "\n";
  text += "started = " + TomlText(p.started) + "\n";
  if (!p.ended.empty()) text += "ended = " + TomlText(p.ended) + "\n";
  return text;
}

std::optional<RecordSummary> ReadRecord(const std::string& path, std::string& error) {
  toml::table table;
  if (auto problem = ReadTomlFile(path, table)) {
    error = *problem;
    return std::nullopt;
  }
  RecordSummary record;
  // Each is empty when the key is missing or holds something other than a string, and either case
  // refuses the file.
  const auto command = table["command"].value<std::string>();
  const auto identity = table["identity"].value<std::string>();
  if (!command || !identity) {
    error = path + ": not a record written by vantorel-cli (no command or identity)";
    return std::nullopt;
  }
  record.command = *command;
  record.identity = *identity;
  // Provenance is optional when reading: a missing or mistyped entry falls back to its default
  // instead of failing the record.
  record.status = table["provenance"]["status"].value_or(std::string());
  record.shard = table["provenance"]["shard"].value_or(std::string());
  record.tasksDone = table["provenance"]["tasks_done"].value_or(int64_t{0});
  record.tasksTotal = table["provenance"]["tasks_total"].value_or(int64_t{0});
  record.sweepTasks = table["provenance"]["sweep_tasks"].value_or(int64_t{0});
  if (const toml::array* own = table["statistic"].as_array()) {
    for (const toml::node& expression : *own) {
      if (const auto text = expression.value<std::string>()) record.statistics.push_back(*text);
    }
  }
  // The parsed table no longer has the comments and exact spelling, so the text is taken from the
  // file itself.
  std::ifstream in(path, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    record.experimentText += line + "\n";
    // Only a line that begins exactly so ends the text; if none does, the whole file is kept.
    if (line.starts_with("identity = \"")) break;
  }
  return record;
}

std::string LiveStatus(const RecordSummary& record, const std::string& lockPath) {
  // The lock is looked at only for "running"; any other status is returned as recorded.
  if (record.status != "running" || LockIsHeld(lockPath)) return record.status;
  return "interrupted (the record says running, but no process holds its lock: its writer ended without "
         "updating it)";
}

void KnowRecordedStatistics(const std::string& resultPath) {
  std::string error;
  const auto record = ReadRecord(RecordPathFor(resultPath), error);
  // The reason is dropped, so the caller is not told that no statistics were read.
  if (!record) return;
  for (const std::string& text : record->statistics) {
    Statistic statistic;
    ParseStatistic(text, statistic);  // one that no longer reads stays unknown, and is said so by name
  }
}

std::string UtcNow() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  // Fills the caller's own struct, where plain gmtime would use a shared static one.
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

}  // namespace vantorel::study

/*
 * Parses the summarize options and passes them as one request to SummarizeFile, then writes the
 * resulting table. ExecuteSummarize claims the files first, computes and formats the whole table
 * in memory, and only then touches the output. Bad input and refused files end through Refuse,
 * while a failure to write gives status 1.
 */
#include "SummarizeCommand.h"

#include <CLI/CLI.hpp>

#include "Arguments.h"
#include "Messages.h"
#include "StagedFiles.h"
#include "SummaryTable.h"
#include "TextTable.h"

namespace vantorel::cli {
namespace {

// The separator goes before each name but the first: three names a, b and c give "a, b, c", and no
// names give an empty string.
std::string CommaList(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
  return list;
}

}  // namespace

// The parser keeps references to the fields of `o`, so the struct must stay alive until parsing is
// over and be the one later given to ExecuteSummarize.
CLI::App* AddSummarizeCommand(CLI::App& app, SummarizeOptions& o) {
  CLI::App* cmd = app.add_subcommand(
      "summarize", "Sum up the replicates of a sweep summary (or the runs of a run file) per group of rows");
  cmd->footer(
      "For each statistic: n, mean, standard deviation (n - 1), standard error and a 95 % confidence\n"
      "interval from Student's t. A first passage (first_majority_generation, an own first_reach(...))\n"
      "is empty in a run that never reached it, censored at the run's end: it gets n (every run), how\n"
      "many reached, the median over all runs (empty when fewer than half reached) and the mean over\n"
      "those that reached (_reached_mean, ...); in --compact \"median M (reached K of N)\". It takes no\n"
      "--contrast. Columns that vary within a group (other than task, replicate, run, the stream\n"
      "states, draws and the statistics) are refused, not pooled. A usual statistic that a file of an\n"
      "earlier version lacks is left out with a note on standard error.");
  cmd->add_option("input", o.input, "CSV written by `sweep`, or population rows written by `run`")->required();
  cmd->add_option("--by", o.by, "one output row per combination of these columns (comma list or repeated)")
      ->type_name("COLUMN")
      ->delimiter(',');
  // The default names in the help come from DefaultSummaryStats itself, so the text follows when
  // that list changes.
  cmd->add_option("--stat", o.stats,
                  "statistic columns to summarize (default: " + CommaList(tables::DefaultSummaryStats()) + ")")
      ->type_name("COLUMN")
      ->delimiter(',');
  // A vector option in CLI11 can go on taking the plain words after it. Turning that off gives
  // each --where one condition, so a second condition needs its own --where.
  cmd->add_option("--where", o.where,
                  "keep only the rows with this value (repeatable; one column's values are alternatives)")
      ->type_name("COLUMN=VALUE")
      ->allow_extra_args(false);
  // No comma delimiter here, unlike --by: the commas belong to the case, and
  // both:segmentation=on,tax=on must arrive as one string.
  cmd->add_option("--case", o.cases,
                  "a named set of rows, e.g. both:segmentation=on,tax=on (repeatable): one output row per case, "
                  "in the order given; rows in no case are left out")
      ->type_name("NAME:COLUMN=VALUE,...")
      ->allow_extra_args(false);
  cmd->add_option("--contrast", o.contrast,
                  "the difference of means B - A per group of the other --by columns, with Welch's t interval and "
                  "p-value, Holm-adjusted across the groups; case=A:B compares two named cases")
      ->type_name("COLUMN=A:B");
  cmd->add_flag("--compact", o.compact,
                "markdown and latex: one \"mean [low, high]\" column per statistic under its human title");
  // The lower bound of 1 keeps 0 free to mean "not given". Seventeen significant digits are enough
  // to tell any two doubles apart.
  cmd->add_option("--digits", o.digits,
                  "markdown and latex: significant digits, trailing zeros kept (default with --compact: 4)")
      ->type_name("N")
      ->transform(WholeNumber("--digits", 1, 17));
  cmd->add_option("--burn-in", o.burnIn, "run files: the statistics cover generations G and later")
      ->type_name("G")
      ->transform(WholeNumber("--burn-in", 0, INT32_MAX))
      ->capture_default_str();
  // Handed to SummarizeFile as typed, like the conditions, cases, contrast and format; the option
  // definitions here check only the ranges of numbers.
  cmd->add_option("--window", o.window, "run files: the statistics cover generations FROM to TO, both included")
      ->type_name("FROM:TO");
  cmd->add_option("--format", o.format, "csv, markdown or latex")->capture_default_str();
  cmd->add_option("--output", o.output, "file to write (default: standard output)")->type_name("FILE");
  cmd->add_flag("--force", o.force, "replace --output if it exists");
  return cmd;
}

int ExecuteSummarize(const SummarizeOptions& o) {
  // Before anything is read: the output is not the input or a folder, and no other writer
  // has it. (An existing file is replaced only with --force: tables::MayReplace, before writing.)
  study::StagedFiles files;
  if (!files.Claim({{"", o.input}}, {{"--output", o.output}}, o.force)) return Refuse(files.error());
  tables::SummaryRequest request;
  request.input = o.input;
  request.by = o.by;
  request.stats = o.stats;
  request.burnIn = o.burnIn;
  request.format = o.format;
  request.where = o.where;
  request.cases = o.cases;
  request.contrast = o.contrast;
  request.compact = o.compact;
  // Without --digits the request keeps its own initial value, which leaves the choice of a default
  // to the table code.
  if (o.digits != 0) request.digits = o.digits;
  request.window = o.window;
  tables::TextTable table;
  std::vector<std::string> notes;
  // Notes are told only after success; when the summary is refused, the user sees the problem
  // alone.
  if (auto problem = tables::SummarizeFile(request, table, &notes)) return Refuse(*problem);
  for (const std::string& note : notes) Tell(note);
  // Asked after the summary is made, so a problem in the input is reported ahead of an output file
  // that already exists.
  if (!files.MayReplace()) return Refuse(files.error());
  const std::string text = tables::FormatTable(table, *tables::ParseTableFormat(o.format));
  // An empty name and "-" both mean standard output, which bypasses staging and committing.
  if (o.output.empty() || o.output == "-") {
    if (study::WriteStandardOutput(text)) return 0;
    Tell("the summary could not be written to standard output");
    return 1;
  }
  // Commit runs only if Stage succeeded, and either one leaves its reason in files.error(). The
  // compression is chosen from the output's name.
  if (!files.Stage("--output", o.output, text, study::CompressionOf(o.output)) || !files.Commit()) {
    Tell(files.error());
    return 1;
  }
  return 0;
}

}  // namespace vantorel::cli

// `summarize` through the real executable: figures against a hand computation, refusals
// of pooled columns and bad rows, the formats, and checked writes.
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include <gtest/gtest.h>

#include "CliProcess.h"

namespace vantorel::testing {
namespace {

using Args = std::vector<std::string>;

// The temporary stream is destroyed at the end of the statement, which flushes and closes the file
// before a child process reads it. Text already in the file is replaced.
void WriteText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// `args` with the options in `changes` set: replaced where given, added otherwise.
Args With(Args args, const Args& changes) {
  // Steps through pairs of option and value; a last option without a value is ignored. Changing
  // "--by tax" with "--by war --digits 2" gives "--by war --digits 2".
  for (size_t i = 0; i + 1 < changes.size(); i += 2) {
    const auto at = std::find(args.begin(), args.end(), changes[i]);
    if (at != args.end()) {
      // The iterator points to the option and at[1] to its value, so an option in `args` must be
      // followed by one.
      at[1] = changes[i + 1];
    } else {
      args.insert(args.end(), {changes[i], changes[i + 1]});
    }
  }
  return args;
}

// Two tax settings, two and four replicates; one replicate never reached a majority.
const char* kSummary =
    "task,migration,tax,replicate,start_state,mean_altruist_share,first_majority_generation\n"
    "1,0.1,on,1,5,0.2,\n2,0.1,on,2,6,0.4,10\n"
    "3,0.1,off,1,7,0.1,30\n4,0.1,off,2,8,0.2,20\n5,0.1,off,3,9,0.3,40\n6,0.1,off,4,10,0.4,25\n";

// Maps the column names to the cells of one line. Index 0 is the header, so the data starts at 1.
// A line that does not exist makes at() throw, which fails the test instead of reading past the
// end.
std::map<std::string, std::string> Row(const std::string& csv, size_t index) {
  const auto lines = Lines(csv);
  const auto names = Fields(lines.at(0));
  auto values = Fields(lines.at(index));
  // A short row is filled up with empty cells, so that the last names map to empty text and the
  // loop below stays in range.
  values.resize(names.size());
  std::map<std::string, std::string> row;
  for (size_t i = 0; i < names.size(); ++i) row[names[i]] = values[i];
  return row;
}

TEST(SummarizeCommand, GroupsMatchAHandComputation) {
  const std::string path = ScratchPath("summary.csv");
  WriteText(path, kSummary);
  const CliResult r =
      RunCli({"summarize", path, "--by", "tax", "--stat", "mean_altruist_share,first_majority_generation"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(Lines(r.out).size(), 3u);
  // The off group comes first although the file begins with on, so the groups are not in order of
  // appearance.
  auto off = Row(r.out, 1), on = Row(r.out, 2);
  EXPECT_EQ(off["tax"], "off");
  EXPECT_EQ(off["rows"], "4");
  EXPECT_EQ(on["mean_altruist_share_n"], "2");
  // The tax-on shares are 0.2 and 0.4. Their squared deviations from 0.3 add up to 0.02, which
  // divided by n - 1 = 1 gives the sd sqrt(0.02); the standard error is that over sqrt(2), so 0.1.
  EXPECT_NEAR(std::stod(on["mean_altruist_share_mean"]), 0.3, 1e-15);
  EXPECT_NEAR(std::stod(on["mean_altruist_share_sd"]), std::sqrt(0.02), 1e-15);
  EXPECT_NEAR(std::stod(on["mean_altruist_share_se"]), 0.1, 1e-15);
  // 12.706204736 is the 0.975 quantile of the t distribution with one degree of freedom. The
  // constant is rounded to nine decimals, hence the wider tolerance.
  EXPECT_NEAR(std::stod(on["mean_altruist_share_ci_high"]), 0.3 + 12.706204736 * 0.1, 1e-8);
  // Four values 0.1 to 0.4: sd sqrt(0.05 / 3), t(0.975, 3) = 3.182446305.
  EXPECT_NEAR(std::stod(off["mean_altruist_share_ci_low"]), 0.25 - 3.182446305 * std::sqrt(0.05 / 3) / 2, 1e-8);
  // A first passage: n counts every run, the one that never reached included (censored
  // at its end); with half of them reached the median is the generation half had reached.
  EXPECT_EQ(on["first_majority_generation_n"], "2");
  EXPECT_EQ(on["first_majority_generation_reached"], "1");
  EXPECT_EQ(on["first_majority_generation_median"], "10");
  EXPECT_EQ(on["first_majority_generation_reached_mean"], "10");
  // A single run reached a majority, and a standard deviation needs two values, so the cell is
  // empty rather than 0.
  EXPECT_EQ(on["first_majority_generation_reached_sd"], "");
  EXPECT_EQ(off["first_majority_generation_reached"], "4");
  // The tax-off generations in order are 20, 25, 30 and 40, and the median lies halfway between 25
  // and 30.
  EXPECT_EQ(off["first_majority_generation_median"], "27.5");

  const CliResult markdown =
      RunCli({"summarize", path, "--by", "tax", "--stat", "mean_altruist_share", "--format", "markdown"});
  ASSERT_EQ(markdown.exitCode, 0) << markdown.err;
  EXPECT_EQ(Lines(markdown.out).at(0).substr(0, 16), "| tax | rows | m");
  EXPECT_EQ(Lines(markdown.out).at(2).substr(0, 21), "| off | 4 | 4 | 0.25 ");
  const CliResult latex =
      RunCli({"summarize", path, "--by", "tax", "--format", "latex", "--stat", "mean_altruist_share"});
  // One left-aligned column for tax and seven right-aligned ones: the rows, then n, mean, sd, se
  // and the two ends of the interval.
  EXPECT_NE(latex.out.find("\\begin{tabular}{lrrrrrrr}"), std::string::npos) << latex.out;
  // Underscores must be escaped, as LaTeX gives a bare one a meaning of its own outside math.
  EXPECT_NE(latex.out.find("mean\\_altruist\\_share\\_mean"), std::string::npos) << latex.out;
}

TEST(SummarizeCommand, RefusesPoolingAndBadRows) {
  const std::string path = ScratchPath("refuse.csv");
  WriteText(path, kSummary);
  const std::string mixed = ScratchPath("mixed.csv");
  // Adds a second migration value, so that grouping by tax alone would pool rows of different
  // settings.
  WriteText(mixed, std::string(kSummary) + "7,0.2,on,1,11,0.5,\n");
  const std::string huge = ScratchPath("huge.csv");
  // 1e308 still fits in a double, but its square does not.
  WriteText(huge, std::string(kSummary) + "7,0.1,on,3,11,1e308,\n");
  const std::string ragged = ScratchPath("ragged.csv");
  WriteText(ragged, std::string(kSummary) + "7,0.1,on\n");
  struct Case {
    std::vector<std::string> args;
    std::string mentions;
  };
  // The first two cases want more than a refusal: the message must name the --by that keeps the
  // differing rows apart.
  const std::vector<Case> cases = {
      {{"summarize", path}, "--by tax"},
      {{"summarize", mixed, "--by", "tax"}, "--by tax,migration"},
      {{"summarize", huge, "--by", "tax"}, "line 8"},
      {{"summarize", ragged, "--by", "tax"}, "line 8"},
      {{"summarize", path, "--by", "tax", "--stat", "replicate"}, "--stat replicate"},
      {{"summarize", path, "--by", "kappa"}, "--by kappa"},
      {{"summarize", path, "--by", "tax", "--format", "html"}, "--format html"},
      {{"summarize", path, "--by", "tax", "--burn-in", "5"}, "--burn-in"},
  };
  for (const Case& c : cases) {
    const CliResult r = RunCli(c.args);
    EXPECT_EQ(r.exitCode, 2) << c.mentions;
    EXPECT_EQ(Lines(r.err).size(), 1u) << r.err;
    EXPECT_NE(r.err.find(c.mentions), std::string::npos) << c.mentions << ": " << r.err;
  }
}

TEST(SummarizeCommand, ARunFileGivesTheSweepsFiguresForTheSameWindow) {
  const std::string dir = ScratchPath("summarize-trajectories");
  const CliResult sweep =
      RunCli({"sweep", "--agents", "40", "--groups", "4", "--generations", "80", "--initial-altruists", "0.6",
              "--mutation", "0.05", "--replicates", "1", "--burn-in", "30", "--trajectories", dir});
  ASSERT_EQ(sweep.exitCode, 0) << sweep.err;
  auto task = Row(sweep.out, 1);
  // The same burn-in as in the sweep, so both commands take their figures from generations 30 to
  // 79.
  const CliResult r = RunCli({"summarize", dir + "/task-1.csv", "--burn-in", "30", "--stat",
                              "mean_altruist_share,sd_altruist_share,altruist_episodes,corr_altruists_seg_level"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  auto runs = Row(r.out, 1);
  for (const char* stat :
       {"mean_altruist_share", "sd_altruist_share", "altruist_episodes", "corr_altruists_seg_level"}) {
    // The file holds one run, so the mean over runs is that run's own figure. The cells are
    // compared as text and must agree to the last digit.
    EXPECT_EQ(runs[std::string(stat) + "_mean"], task[stat]) << stat;
  }
  // Eighty generations are numbered 0 to 79, so a burn-in of 80 leaves nothing to summarize.
  const CliResult beyond = RunCli({"summarize", dir + "/task-1.csv", "--burn-in", "80"});
  EXPECT_EQ(beyond.exitCode, 2);
  EXPECT_NE(beyond.err.find("--burn-in 80"), std::string::npos) << beyond.err;
}

// Two war settings, tax off and on: tax starts off and is never switched on in the tax-off
// rows, so their tax rate is no measurement of anything.
const char* kConditions =
    "task,war,tax,switches,replicate,start_state,mean_altruist_share,mean_tax_rate\n"
    "1,0.1,off,,1,1,0.51,0.5\n2,0.1,off,,2,2,0.55,0.49\n3,0.1,off,,3,3,0.47,0.52\n"
    "4,0.1,on,,1,4,0.6,0.2\n5,0.1,on,,2,5,0.66,0.25\n6,0.1,on,,3,6,0.61,0.22\n"
    "7,0.5,off,,1,7,0.3,0.5\n8,0.5,off,,2,8,0.42,0.51\n9,0.5,off,,3,9,0.35,0.5\n10,0.5,off,,4,10,0.33,0.48\n"
    "11,0.5,on,,1,11,0.31,0.1\n12,0.5,on,,2,12,0.45,0.15\n13,0.5,on,,3,13,0.4,0.12\n";

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  // The search resumes behind the inserted text, so a replacement that contains `from` is not
  // replaced again. `from` must not be empty: it would be found at each position and the loop
  // would not end.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

TEST(SummarizeCommand, CompactTablesReadAlikeAndLevelsOfAnInstitutionOffThroughoutDoNotApply) {
  const std::string path = ScratchPath("conditions.csv");
  WriteText(path, kConditions);
  // war=0.1 keeps tasks 1 to 6, three for each tax setting.
  const Args compact{"summarize", path, "--by", "war,tax", "--where", "war=0.1", "--compact"};
  const CliResult markdown = RunCli(With(compact, {"--format", "markdown"}));
  ASSERT_EQ(markdown.exitCode, 0) << markdown.err;
  // Four significant digits, trailing zeros kept; the mean with its 95 % t interval.
  EXPECT_EQ(markdown.out,
            "| war | Tax | Runs | Altruist share | Tax rate |\n"
            "|---|---|---:|---:|---:|\n"
            "| 0.1 | off | 3 | 0.5100 [0.4106, 0.6094] | n/a |\n"
            "| 0.1 | on | 3 | 0.6233 [0.5435, 0.7032] | 0.2233 [0.1608, 0.2858] |\n");
  const CliResult latex = RunCli(With(compact, {"--format", "latex", "--digits", "2"}));
  ASSERT_EQ(latex.exitCode, 0) << latex.err;
  EXPECT_EQ(latex.out,
            "\\begin{tabular}{llrrr}\n\\toprule\n"
            "war & Tax & Runs & Altruist share & Tax rate \\\\\n\\midrule\n"
            "0.1 & off & 3 & 0.51 [0.41, 0.61] & n/a \\\\\n"
            "0.1 & on & 3 & 0.62 [0.54, 0.70] & 0.22 [0.16, 0.29] \\\\\n"
            "\\bottomrule\n\\end{tabular}\n");
  // CSV is data: full precision, and an empty cell where a figure does not apply.
  const CliResult csv = RunCli({"summarize", path, "--by", "war,tax", "--stat", "mean_tax_rate"});
  ASSERT_EQ(csv.exitCode, 0) << csv.err;
  // After the 3 rows come six empty cells, for n, mean, sd, se and both ends of the interval.
  EXPECT_EQ(Lines(csv.out).at(1), "0.1,off,3,,,,,,");
  EXPECT_NEAR(std::stod(Row(csv.out, 2)["mean_tax_rate_mean"]), 0.67 / 3, 1e-15);
  // Switched on during the run, tax was not off throughout: its level counts.
  const std::string switched = ScratchPath("switched.csv");
  // Fills the empty switches cell of the tax-off rows: "off,,1" becomes "off,10:tax=on,1". Their
  // rates 0.5, 0.49 and 0.52 then count and add up to the 1.51 below.
  WriteText(switched, Replaced(kConditions, "off,,", "off,10:tax=on,"));
  const CliResult on = RunCli({"summarize", switched, "--by", "war,tax", "--stat", "mean_tax_rate"});
  ASSERT_EQ(on.exitCode, 0) << on.err;
  EXPECT_NEAR(std::stod(Row(on.out, 1)["mean_tax_rate_mean"]), 1.51 / 3, 1e-15);
  // Compact CSV would be neither data nor a table to read.
  EXPECT_EQ(RunCli(With(compact, {"--format", "csv"})).exitCode, 2);
}

TEST(SummarizeCommand, ContrastsMatchAnIndependentWelchTestWithHolmsAdjustment) {
  const std::string path = ScratchPath("contrast.csv");
  WriteText(path, kConditions);
  // tax is the contrast and so stays out of --by: each war value gives one row that sets tax off,
  // side a, against tax on, side b.
  const CliResult r = RunCli(
      {"summarize", path, "--by", "war", "--contrast", "tax=off:on", "--stat", "mean_altruist_share,mean_tax_rate"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(Lines(r.out).size(), 3u) << r.out;
  // Computed with mpmath (Welch-Satterthwaite degrees of freedom, the t distribution from
  // the regularized incomplete beta function), independently of this code.
  struct Expected {
    // The line of the output to read, with the header as 0.
    size_t row;
    const char* war;
    const char* tasksOff;
    double diff, low, high, df, p, holm;
  };
  // The difference is b minus a: for war 0.1 it is 0.6233 - 0.51 = 0.1133. Holm's adjustment
  // multiplies the smaller of two p values by 2, here 0.0203 to 0.0406, and the larger by 1, so
  // 0.4952 stays as it is.
  const Expected expected[] = {
      {1, "0.1", "3", 0.11333333333333333, 0.029550479359777796, 0.19711618730688887, 3.8229709035222052,
       0.020321871430077944, 0.040643742860155888},
      {2, "0.5", "4", 0.036666666666666667, -0.10519014179188223, 0.17852347512521557, 3.4996710854181202,
       0.495219132485947, 0.495219132485947},
  };
  for (const Expected& e : expected) {
    auto row = Row(r.out, e.row);
    EXPECT_EQ(row["war"], e.war);
    EXPECT_EQ(row["mean_altruist_share_n_a"], e.tasksOff);
    EXPECT_EQ(row["mean_altruist_share_n_b"], "3");
    EXPECT_NEAR(std::stod(row["mean_altruist_share_diff"]), e.diff, 1e-14) << e.war;
    EXPECT_NEAR(std::stod(row["mean_altruist_share_ci_low"]), e.low, 1e-12) << e.war;
    EXPECT_NEAR(std::stod(row["mean_altruist_share_ci_high"]), e.high, 1e-12) << e.war;
    EXPECT_NEAR(std::stod(row["mean_altruist_share_df"]), e.df, 1e-12) << e.war;
    EXPECT_NEAR(std::stod(row["mean_altruist_share_p"]), e.p, 1e-12) << e.war;
    EXPECT_NEAR(std::stod(row["mean_altruist_share_p_holm"]), e.holm, 1e-12) << e.war;
    EXPECT_EQ(row["mean_tax_rate_diff"], "") << "tax off: its level does not apply";
  }
  const CliResult compact = RunCli({"summarize", path, "--by", "war", "--contrast", "tax=off:on", "--stat",
                                    "mean_altruist_share", "--compact", "--format", "markdown"});
  ASSERT_EQ(compact.exitCode, 0) << compact.err;
  // The interval for war 0.5 spans zero, in keeping with its large p, while the one for 0.1 lies
  // wholly above zero.
  EXPECT_EQ(compact.out,
            "| war | Altruist share: on - off | p (Holm) |\n|---|---:|---:|\n"
            "| 0.1 | 0.1133 [0.02955, 0.1971] | 0.04064 |\n"
            "| 0.5 | 0.03667 [-0.1052, 0.1785] | 0.4952 |\n");
}

TEST(SummarizeCommand, WhereKeepsRowsAndContrastsAreChecked) {
  const std::string path = ScratchPath("where.csv");
  WriteText(path, kConditions);
  struct Case {
    Args args;
    int exitCode;
    std::string mentions;  // in the output, or in the refusal
  };
  // A text such as "off,4," is the start of an output row: the group and its number of rows.
  // Filters on different columns must hold together, while filters on the same column are
  // alternatives: tax=on with war=0.1 and war=0.5 keeps three rows for each war. Without a filter,
  // --by tax would pool the two wars and is refused.
  const Case cases[] = {
      {{"--by", "tax", "--where", "war=0.5"}, 0, "off,4,"},
      {{"--by", "tax", "--where", "war=0.50"}, 0, "on,3,"},  // compared as numbers
      {{"--by", "war", "--where", "tax=on", "--where", "war=0.1", "--where", "war=0.5"}, 0, "0.5,3,"},
      {{"--by", "tax"}, 2, "--where war=VALUE"},
      {{"--by", "tax", "--where", "war"}, 2, "COLUMN=VALUE"},
      {{"--by", "tax", "--where", "kappa=1"}, 2, "no column kappa"},
      {{"--by", "tax", "--where", "war=0.3"}, 2, "no row is kept by --where war=0.3"},
      {{"--by", "war", "--contrast", "tax=off"}, 2, "COLUMN=A:B"},
      {{"--by", "war", "--contrast", "tax=off:of"}, 2, "no row has tax=of"},
      {{"--by", "war", "--contrast", "tax=on:on"}, 2, "itself"},
      {{"--by", "war", "--digits", "0", "--format", "markdown"}, 2, "--digits 0"},
  };
  for (const Case& c : cases) {
    Args args{"summarize", path, "--stat", "mean_altruist_share"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliResult r = RunCli(args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.mentions << ": " << r.err;
    // Accepted commands are searched on stdout, refused ones on stderr.
    EXPECT_NE((c.exitCode == 0 ? r.out : r.err).find(c.mentions), std::string::npos) << r.out << r.err;
  }
}

TEST(SummarizeCommand, AWindowWithAnEndIsTheBurnInOfARunCutThere) {
  const std::string dir = ScratchPath("summarize-window");
  const CliResult sweep = RunCli({"sweep", "--agents", "40", "--groups", "4", "--generations", "60", "--mutation",
                                  "0.05", "--replicates", "1", "--trajectories", dir});
  ASSERT_EQ(sweep.exitCode, 0) << sweep.err;
  // The same run cut after generation 40.
  const std::string cut = ScratchPath("summarize-window-cut.csv");
  std::string text;
  for (const std::string& line : Lines(ReadFile(dir + "/task-1.csv"))) {
    const auto fields = Fields(line);
    // The header is tested for first, as stoi would throw on its text.
    if (fields[1] == "generation" || std::stoi(fields[1]) <= 40) text += line + "\n";
  }
  WriteText(cut, text);
  const std::string stats = "mean_altruist_share,sd_altruist_share,altruist_episodes,mean_seg_level";
  // TO is included: the cut file ends with generation 40, and its figures from generation 10 on
  // must be the same bytes as those of the window 10:40.
  const CliResult window = RunCli({"summarize", dir + "/task-1.csv", "--window", "10:40", "--stat", stats});
  const CliResult burnIn = RunCli({"summarize", cut, "--burn-in", "10", "--stat", stats});
  ASSERT_EQ(window.exitCode, 0) << window.err;
  EXPECT_EQ(window.out, burnIn.out);
  struct Case {
    Args args;
    std::string mentions;
  };
  // The run ends with generation 59, so a window up to 60 is already one too far.
  const Case refused[] = {
      {{"--window", "10:60"}, "beyond the last generation"},
      {{"--window", "40:40"}, "FROM must come before TO"},
      {{"--window", "10-40"}, "FROM:TO"},
      {{"--window", "10:40", "--burn-in", "5"}, "give one"},
  };
  for (const Case& c : refused) {
    Args args{"summarize", dir + "/task-1.csv"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliResult r = RunCli(args);
    EXPECT_EQ(r.exitCode, 2) << c.mentions;
    EXPECT_NE(r.err.find(c.mentions), std::string::npos) << c.mentions << ": " << r.err;
  }
}

// The command is put in double quotes and passes through two shells, so it must not contain double
// quotes itself; callers put paths in single quotes. Its stderr is thrown away unless the command
// redirects it. The result is the exit code, or -1 if the shell did not exit normally.
int RunShell(const std::string& command) {
  const int status = std::system(("sh -c \"" + command + "\" 2>/dev/null").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SummarizeCommand, AFailedWriteSaysSoAndLeavesTheOldFile) {
  const std::string path = ScratchPath("write.csv");
  WriteText(path, kSummary);
  const std::string out = ScratchPath("written.csv");
  WriteText(out, "old");
  const std::string cli = VANTOREL_CLI_PATH;
  // Writing to /dev/full fails for lack of space. The command has to notice and exit with 1, as
  // opposed to the 2 of a refusal.
  EXPECT_EQ(RunShell("'" + cli + "' summarize '" + path + "' --by tax > /dev/full"), 1);
  // ulimit -f 0 lets no file grow. The signal that comes with this would end the process, so it is
  // ignored, and it stays ignored across exec; the write then fails with an error that the program
  // can report.
  EXPECT_EQ(RunShell("ulimit -f 0; trap '' XFSZ; exec '" + cli + "' summarize '" + path +
                     "' --by tax --force --output '" + out + "'"),
            1);
  EXPECT_EQ(ReadFile(out), "old");
  // The same command succeeds without the limit, which shows that the limit caused the failure
  // above.
  EXPECT_EQ(RunShell("'" + cli + "' summarize '" + path + "' --by tax --force --output '" + out + "'"), 0);
  EXPECT_NE(ReadFile(out), "old");
}

TEST(PlotLauncher, WithoutThePlotProgramSaysWhy) {
  const std::string dir = ScratchPath("lonely");
  std::filesystem::create_directories(dir);
  // The executable is copied alone into a folder of its own, so that no plot program lies beside
  // it.
  std::filesystem::copy_file(VANTOREL_CLI_PATH, dir + "/vantorel-cli");
  std::filesystem::permissions(dir + "/vantorel-cli", std::filesystem::perms::owner_all);
  EXPECT_EQ(RunShell("'" + dir + "/vantorel-cli' plot --help"), 1);
  const std::string err = ScratchPath("lonely.err");
  // Runs the command once more to catch its message. The redirection inside the command applies
  // after the one RunShell adds and so wins.
  RunShell("'" + dir + "/vantorel-cli' plot --help 2>'" + err + "'");
  EXPECT_NE(ReadFile(err).find("vantorel-plot"), std::string::npos) << ReadFile(err);
}

}  // namespace
}  // namespace vantorel::testing

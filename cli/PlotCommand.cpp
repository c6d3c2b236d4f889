/*
 * Draws a picture from a CSV of run or sweep results, choosing the reader and painter by the kind
 * of file its header shows. ExecutePlot checks what the options alone can tell, claims the input
 * and output paths, reads the header, refuses options foreign to that kind, and only then reads
 * the rows. Each branch ends in Write, which paints first and then stages and commits the outputs
 * through the one StagedFiles object. Problems come back as optional messages, empty on success,
 * which Refuse turns into exit status 2.
 */
#include "PlotCommand.h"

#include <QPainter>
#include <cmath>

#include <CLI/CLI.hpp>

#include "Arguments.h"
#include "ChartRender.h"
#include "ColumnKinds.h"
#include "GroupHeatMap.h"
#include "GroupLines.h"
#include "HeatMapRender.h"
#include "Messages.h"
#include "NumberFormat.h"
#include "PictureFile.h"
#include "PictureText.h"
#include "RunPictures.h"
#include "StagedFiles.h"
#include "SweepPoints.h"
#include "TextTable.h"
#include "TrajectoryRows.h"

namespace vantorel::cli {
namespace {

// The plotted points as CSV: [facet,][by...,]param,mean,std_error,rows, and the interval's
// ends when the band is the confidence interval. A first passage's are its median over
// every replicate, how many reached it and how many there were: param,median,reached,runs
// (the median empty where fewer than half reached).
std::string SweepTable(const std::vector<pictures::SweepFacet>& facets, const pictures::SweepPlotRequest& request,
                       pictures::Interval interval) {
  // The header and the rows below are built under the same three conditions (facet, passage, ci)
  // and in the same order; a column added to one must be added to the other, or the values shift
  // under the wrong names.
  const std::vector<std::string> by = pictures::LineColumns(request);
  const bool passage = pictures::IsFirstPassage(request.stat);
  // A first passage gets no interval columns, whatever interval is asked for, since its row ends
  // with the counts.
  const bool ci = !passage && interval == pictures::Interval::Confidence95;
  tables::TextTable table;
  if (!request.facet.empty()) table.header.push_back(request.facet);
  table.header.insert(table.header.end(), by.begin(), by.end());
  table.header.push_back(request.param);
  if (passage) {
    for (const char* name : {"median", "reached", "runs"}) table.header.push_back(name);
  } else {
    for (const char* name : {"mean", "std_error", "rows"}) table.header.push_back(name);
  }
  if (ci) {
    table.header.push_back("ci_low");
    table.header.push_back("ci_high");
  }
  // Rows come out facet by facet, then line by line, then point by point, in the order the reader
  // left them; nothing is sorted here.
  for (const pictures::SweepFacet& f : facets) {
    for (const pictures::SweepLine& l : f.lines) {
      for (const pictures::SweepPoint& p : l.points) {
        std::vector<std::string> row;
        if (!request.facet.empty()) row.push_back(f.facet);
        row.insert(row.end(), l.by.begin(), l.by.end());
        row.push_back(FormatDouble(p.x));
        // When the statistic is a first passage, each point must carry its `passage` figures,
        // which are dereferenced here; the summary fields are used only for means.
        if (passage) {
          row.push_back(tables::TableNumber(p.passage->median, tables::TableFormat::Csv));
          row.push_back(std::to_string(p.passage->reached));
          row.push_back(std::to_string(p.passage->runs));
          table.rows.push_back(std::move(row));
          continue;
        }
        row.push_back(tables::TableNumber(p.summary.mean, tables::TableFormat::Csv));
        row.push_back(tables::TableNumber(p.summary.se, tables::TableFormat::Csv));
        row.push_back(std::to_string(p.summary.n));
        if (ci) {
          row.push_back(tables::TableNumber(p.summary.ciLow, tables::TableFormat::Csv));
          row.push_back(tables::TableNumber(p.summary.ciHigh, tables::TableFormat::Csv));
        }
        table.rows.push_back(std::move(row));
      }
    }
  }
  return tables::FormatTable(table, tables::TableFormat::Csv);
}

// Paints with `paint` (which may refuse), then writes the picture and the table
// together: neither replaces an existing file unless both are complete.
int Write(const PlotOptions& o, pictures::PictureSize size, study::StagedFiles& files,
          const std::function<std::optional<std::string>(QPainter&)>& paint, const std::string& table) {
  // Set from inside the callback while EncodePicture paints, so it can be looked at only after
  // that call returns.
  std::optional<std::string> refused;
  const std::optional<std::string> picture =
      pictures::EncodePicture(o.output, size, [&](QPainter& painter) { refused = paint(painter); });
  // The painter's own reason comes before the other checks: it says more than a missing picture
  // would, and a refused painting must not reach the disk.
  if (refused) return Refuse(*refused);
  // Asked after painting but before staging, so a request that cannot be drawn is reported as such
  // even when the output also exists.
  if (!files.MayReplace()) return Refuse(files.error());
  if (!picture) return Refuse("--output " + o.output + ": the picture could not be drawn");
  // The conditions run left to right and stop at the first failure, so Commit is reached only when
  // the picture, and the table if one was asked for, are both staged. An empty --table skips the
  // second Stage; the callers for run files pass an empty table, and OnlyFor has already refused
  // --table for them.
  if (!files.Stage("--output", o.output, *picture, study::CompressionOf(o.output)) ||
      (!o.table.empty() && !files.Stage("--table", o.table, table, study::CompressionOf(o.table))) || !files.Commit()) {
    return Refuse(files.error());
  }
  return 0;
}

// Returns a message for the first option, in the table's order, that was given but has no use for
// this kind of file, or nothing if all fit. The caller has already turned away FileKind::Other, so
// the message's last case can only be per-group rows.
std::optional<std::string> OnlyFor(const PlotOptions& o, tables::FileKind kind) {
  struct Option {
    const char* name;
    bool given;
    bool allowed;
  };
  const bool sweep = kind == tables::FileKind::SweepSummary;
  const bool perGroup = kind == tables::FileKind::PerGroup;
  // An option with a default counts as given when its value differs from that default: `--interval
  // se` on a run file passes, `--interval ci` is refused. The literals "se" and "altruist_share"
  // must therefore match the initial values in PlotOptions. An option missing from this table is
  // accepted for every kind.
  const Option options[] = {
      {"--stat", !o.stat.empty(), sweep},
      {"--param", !o.param.empty(), sweep},
      {"--by", !o.by.empty(), sweep},
      {"--facet", !o.facet.empty(), sweep},
      {"--where", !o.where.empty(), sweep},
      {"--case", !o.cases.empty(), sweep},
      {"--table", !o.table.empty(), sweep},
      {"--interval", o.interval != "se", sweep},
      {"--runs", !o.runs.empty(), !sweep},
      {"--layout", !o.layout.empty(), !sweep},
      {"--column", o.column != "altruist_share", perGroup},
      {"--from", o.from.has_value(), perGroup},
      {"--to", o.to.has_value(), perGroup},
      {"--range", !o.range.empty(), perGroup},
  };
  for (const Option& option : options) {
    if (!option.given || option.allowed) continue;
    return std::string(option.name) + " does not apply to " +
           (sweep                                  ? "a sweep summary"
            : kind == tables::FileKind::Population ? "population rows"
                                                   : "per-group rows") +
           " (--stat, --param, --by, --facet, --where, --case, --interval and --table are for sweep summaries, "
           "--runs and --layout for run files, --column, --from, --to and --range for per-group rows)";
  }
  return std::nullopt;
}

// The picture's size: --size on paper at --dpi, or --width and --height in pixels.
std::optional<std::string> ReadSize(const PlotOptions& o, pictures::PictureSize& size) {
  size.fontPoints = o.fontSize;
  // Written as a negated range so that NaN, for which both comparisons are false, is refused too;
  // the same form guards the resolution below.
  if (!(o.fontSize >= 4 && o.fontSize <= 72))
    return "--font-size " + FormatDouble(o.fontSize) + ": must be from 4 to 72";
  // The default depends on whether --size was given, so it is settled here and not as an option
  // default. It must be known before the paper size is turned into pixels.
  size.dpi = o.dpi.value_or(o.size.empty() ? 96 : 300);
  if (!(size.dpi >= 50 && size.dpi <= 2400)) return "--dpi " + FormatDouble(size.dpi) + ": must be from 50 to 2400";
  // Without --size the picture is measured in pixels, and the resolution does not change its width
  // or height.
  if (o.size.empty()) {
    size.width = o.width.value_or(1200);
    size.height = o.height.value_or(700);
    if (size.width < 100 || size.width > 20000) {
      return "--width " + std::to_string(size.width) + ": must be from 100 to 20000";
    }
    if (size.height < 100 || size.height > 20000) {
      return "--height " + std::to_string(size.height) + ": must be from 100 to 20000";
    }
    return std::nullopt;
  }
  // Both are optionals without a default, so having a value means the user gave one; the 1200 and
  // 700 above never cause this refusal.
  if (o.width || o.height) return "--size and --width/--height: give one (--size WxH with mm, cm or in)";
  const std::string& text = o.size;
  const std::string bad = "--size " + text + ": must be WIDTHxHEIGHT with a unit, e.g. 85x60mm, 17x10cm or 3.5x2.5in";
  double perInch = 0;
  size_t unit = text.size();
  // Finds the unit at the end of the text and where the number before it stops. For "85x60mm" the
  // length is 7, so `unit` becomes 5 and perInch 25.4. The text must be longer than the suffix,
  // and with no known suffix perInch stays 0, which is refused below.
  for (const auto& [suffix, inch] : {std::pair<const char*, double>{"mm", 25.4}, {"cm", 2.54}, {"in", 1.0}}) {
    const std::string s(suffix);
    if (text.size() > s.size() && text.compare(text.size() - s.size(), s.size(), s) == 0) {
      perInch = inch;
      unit = text.size() - s.size();
    }
  }
  // In "85x60mm" the x is at 2, giving "85" and, from 3 for 5 - 2 - 1 = 2 characters, "60". None
  // of the units contains an x, so a found x lies before `unit` and the subtraction cannot wrap
  // around.
  const size_t x = text.find('x');
  double w = 0, h = 0;
  // The missing unit and the missing x are tested first, because the substrings below are only
  // meaningful once both are known. A side of zero, a negative one or NaN fails the last two
  // tests.
  if (perInch == 0 || x == std::string::npos || !tables::ParseNumber(text.substr(0, x), w) ||
      !tables::ParseNumber(text.substr(x + 1, unit - x - 1), h) || !(w > 0) || !(h > 0)) {
    return bad;
  }
  // Length over units per inch gives inches, times dots per inch gives pixels: 85x60mm at 300
  // becomes 1003.9 by 708.7, rounded to 1004 x 709.
  const double width = std::round(w / perInch * size.dpi), height = std::round(h / perInch * size.dpi);
  // Compared while still doubles: converting a value too large for int would be undefined, so the
  // casts must stay after this test.
  if (width < 100 || width > 20000 || height < 100 || height > 20000) {
    return "--size " + text + " at --dpi " + FormatDouble(size.dpi) + " is " + FormatDouble(width) + " x " +
           FormatDouble(height) + " pixels: each side must be from 100 to 20000";
  }
  size.width = static_cast<int>(width);
  size.height = static_cast<int>(height);
  size.onPaper = true;
  return std::nullopt;
}

// Draws a sweep summary from a reader whose header has already been read. The points are gathered
// once into `facets`, and both the picture and the table are made from them, so the two show the
// same figures.
int PlotSweepSummary(const PlotOptions& o, pictures::PictureSize size, pictures::PictureText text,
                     tables::CsvReader& csv, study::StagedFiles& files) {
  // These two have no default and are not marked as required when parsing, because run files do
  // not take them.
  if (o.stat.empty() || o.param.empty()) return Refuse(o.input + ": a sweep summary needs --stat and --param");
  pictures::SweepPicture picture{
      {o.stat, o.param, o.by, o.facet, o.where, o.cases},
      o.interval == "ci" ? pictures::Interval::Confidence95 : pictures::Interval::StandardError,
      std::move(text)};
  // The window is looked up by the input's path, not through the open reader, and goes into the
  // text that the painter receives.
  picture.text.window = pictures::RecordedWindow(o.input);
  std::vector<pictures::SweepFacet> facets;
  if (auto error = pictures::ReadSweepPoints(csv, picture.request, facets)) return Refuse(*error);
  // Once the summary is read, which knows the statistics of one's own its record lists.
  if (o.interval == "ci" && pictures::IsFirstPassage(o.stat)) {
    return Refuse("--interval ci: " + o.stat +
                  " is a first passage, drawn as its median over every replicate (runs that never reached it "
                  "count as later than their end), which has no band; leave --interval out");
  }
  // The callback refers to locals of this function; that holds because Write runs it before
  // returning. The table is formatted even when --table was not given, and Write then ignores it.
  return Write(
      o, size, files, [&](QPainter& painter) { return pictures::PaintSweep(painter, facets, picture, size); },
      SweepTable(facets, picture.request, picture.interval));
}

}  // namespace

// Binds each option to a field of `o`, which must outlive the parsing. Checks that need only one
// value are made here; those that depend on other options or on the kind of file wait for
// ExecutePlot.
CLI::App* AddPlotCommand(CLI::App& app, PlotOptions& o) {
  CLI::App* plot = app.add_subcommand("plot", "Draw a run's trajectories, a sweep summary or a per-group file");
  plot->footer(
      "Population rows (`run`): the three series against the generation. A sweep summary: the mean of\n"
      "--stat at each value of --param, with a band, one line per combination of the --by columns' values\n"
      "(or per --case) and one panel per value of --facet; columns that vary otherwise are refused, not\n"
      "pooled. A first passage (first_majority_generation, first_reach) is drawn as its median over\n"
      "every replicate, runs that never reached it counted as later than their end. Per-group rows\n"
      "(`run --per-group`): a heat map of groups by generations, or a small panel per group (--layout\n"
      "lines). Axes are ranged by what the columns are (shares 0 to 1, correlations -1 to 1, other figures\n"
      "their values) and titled from the columns' descriptions; PNG, SVG or PDF by --output's extension;\n"
      "long runs are reduced to what each pixel column shows.");
  plot->add_option("input", o.input, "CSV written by `run` (with or without --per-group) or by `sweep`")->required();
  plot->add_option("--output", o.output, "picture to write; .png, .svg or .pdf")->required()->type_name("FILE");
  // The same bounds as for --width and --height in ReadSize, which tests them again; change both
  // together.
  plot->add_option("--width", o.width, "width in pixels (default 1200)")->transform(WholeNumber("--width", 100, 20000));
  plot->add_option("--height", o.height, "height in pixels (default 700)")
      ->transform(WholeNumber("--height", 100, 20000));
  plot->add_option("--size", o.size, "size on paper instead of --width and --height, e.g. 85x60mm, 17x10cm, 3.5x2.5in")
      ->type_name("WxH");
  // No range is set here for --dpi or --font-size: ReadSize refuses values out of bounds.
  plot->add_option("--dpi", o.dpi, "pixels per inch (default: 300 with --size, else 96)")->type_name("N");
  plot->add_option("--font-size", o.fontSize, "size of the text in points")->type_name("PT")->capture_default_str();
  plot->add_option("--title", o.title, "a title over the picture (default: none)")->type_name("TEXT");
  plot->add_option("--xlabel", o.xLabel, "the x axis's title (default: from the column's description)")
      ->type_name("TEXT");
  plot->add_option("--ylabel", o.yLabel, "the y axis's title (default: from the column's description)")
      ->type_name("TEXT");
  plot->add_option("--legend-title", o.legendTitle, "a title leading the legend")->type_name("TEXT");
  // Each --label takes exactly one value, so in `--label run=1:A rows.csv` the file name stays the
  // input and is not read as a second label. The other repeatable options with
  // allow_extra_args(false) need it for the same reason.
  plot->add_option("--label", o.labels,
                   "how a value is named in legends and panel titles, e.g. tax=on:\"with tax\" or run=1:\"seed 1\" "
                   "(repeatable)")
      ->type_name("COLUMN=VALUE:TEXT")
      ->allow_extra_args(false);
  // All five layouts are accepted at this point, since the kind of file is not known until its
  // header has been read.
  plot->add_option("--layout", o.layout,
                   "population rows: a panel per run (panels), runs overlaid (overlay) or a panel per series "
                   "(series); per-group rows: a heat map (heatmap) or a small panel per group (lines)")
      ->check(CLI::IsMember({"panels", "overlay", "series", "heatmap", "lines"}));
  plot->add_option("--runs", o.runs, "run files: the runs to draw, e.g. 1,3-5 (default: all)")->type_name("LIST");
  plot->add_option("--column", o.column, "per-group rows: " + pictures::GroupColumnNames())->capture_default_str();
  // Left unset when not given, which OnlyFor relies on to tell an absent option from generation 0.
  // Each end is checked by itself here; the pair is handed to MakeGenerationWindow.
  plot->add_option("--from", o.from, "per-group rows: the first generation to draw")
      ->type_name("G")
      ->transform(WholeNumber("--from", 0, INT32_MAX));
  plot->add_option("--to", o.to, "per-group rows: the last generation to draw")
      ->type_name("G")
      ->transform(WholeNumber("--to", 0, INT32_MAX));
  plot->add_option("--range", o.range,
                   "per-group heat maps: the colour scale's values, auto (the data's) or LOW:HIGH (default: 0:1 "
                   "for shares and levels, the data's for others)")
      ->type_name("auto|LOW:HIGH");
  plot->add_option("--stat", o.stat, "sweep summary: the statistic column to plot")->type_name("COLUMN");
  plot->add_option("--param", o.param, "sweep summary: the swept column on the x axis")->type_name("COLUMN");
  // The comma splits one word into several columns, so `--by segmentation,tax` gives two entries.
  plot->add_option("--by", o.by, "sweep summary: one line per combination of these columns' values (comma list)")
      ->type_name("COLUMN")
      ->delimiter(',');
  plot->add_option("--facet", o.facet, "sweep summary: one panel per value of this column")->type_name("COLUMN");
  plot->add_option("--where", o.where, "sweep summary: keep only the rows with this value (repeatable)")
      ->type_name("COLUMN=VALUE")
      ->allow_extra_args(false);
  // Unlike --by this has no delimiter, because the commas belong to the case:
  // both:segmentation=on,tax=on must arrive as one string.
  plot->add_option("--case", o.cases,
                   "sweep summary: a named set of rows, e.g. both:segmentation=on,tax=on (repeatable): one line "
                   "per case, named in the legend; rows in no case are left out")
      ->type_name("NAME:COLUMN=VALUE,...")
      ->allow_extra_args(false);
  // Only these two words get through, so PlotSweepSummary can treat whatever is not "ci" as the
  // standard error.
  plot->add_option("--interval", o.interval,
                   "sweep summary: the band of a mean, ± 1 standard error or a 95 % confidence interval (a first "
                   "passage's median has none)")
      ->check(CLI::IsMember({"se", "ci"}))
      ->capture_default_str();
  plot->add_option("--table", o.table,
                   "sweep summary: also write the plotted points as CSV (a first passage's with how many "
                   "replicates reached it)")
      ->type_name("FILE");
  plot->add_flag("--force", o.force, "replace --output and --table if they exist");
  return plot;
}

// Goes from the cheapest checks to the dearest, so a mistake in the options is reported before a
// long file is read. Returns 0 once the outputs are committed, and 2 from every refusal.
int ExecutePlot(const PlotOptions& o) {
  if (!pictures::HasPictureExtension(o.output))
    return Refuse("--output " + o.output + ": must end in .png, .svg or .pdf");
  pictures::PictureSize size;
  // Needed before any rows are read, since the number of slices they are reduced to follows from
  // the width.
  if (auto error = ReadSize(o, size)) return Refuse(*error);
  // The last two members start empty; labels enter only through AddLabel, which may refuse one.
  pictures::PictureText text{o.title, o.xLabel, o.yLabel, o.legendTitle, {}, {}};
  for (const std::string& label : o.labels) {
    if (auto error = text.AddLabel(label)) return Refuse(*error);
  }
  // Before anything is read: the picture and the table are neither the input, nor each
  // other, nor a folder, and no other writer has them. (An existing one is replaced only
  // with --force: tables::MayReplace, before anything is written.)
  study::StagedFiles files;
  if (!files.Claim({{"", o.input}}, {{"--output", o.output}, {"--table", o.table}}, o.force)) {
    return Refuse(files.error());
  }
  tables::CsvReader csv;
  if (!csv.Open(o.input)) return Refuse(csv.error());
  // The header alone decides the kind, and every later choice of reader, painter and permitted
  // options follows from it.
  const tables::FileKind kind = tables::KindOf(csv.header());
  if (kind == tables::FileKind::Other) {
    return Refuse(o.input +
                  ": expected population rows or per-group rows written by `vantorel-cli run`, "
                  "or a summary written by `vantorel-cli sweep`");
  }
  if (auto error = OnlyFor(o, kind)) return Refuse(*error);
  // `text` is moved away here, which is fine only because this branch returns; the run-file
  // branches below still use it.
  if (kind == tables::FileKind::SweepSummary) return PlotSweepSummary(o, size, std::move(text), csv, files);
  const bool groupLayout = o.layout == "heatmap" || o.layout == "lines";
  // Refuses when exactly one of the two sides is about groups: "heatmap" on population rows (true
  // against false) and "overlay" on per-group rows (false against true). An empty layout passes
  // and takes the kind's default below.
  if (!o.layout.empty() && groupLayout != (kind == tables::FileKind::PerGroup)) {
    return Refuse("--layout " + o.layout + " does not apply to " +
                  (kind == tables::FileKind::PerGroup ? "per-group rows (heatmap or lines)"
                                                      : "population rows (panels, overlay or series)"));
  }
  // Shared by the three run-file readers below, so --runs picks runs in the same way for each of
  // them.
  pictures::RunSelection selection;
  if (auto error = pictures::RunSelection::Parse(o.runs, selection)) return Refuse(*error);
  // Twice the picture's width in slices: every pixel column gets at least one.
  const int slices = 2 * size.width;
  if (kind == tables::FileKind::PerGroup) {
    // The column's name is checked only now, not when parsing, with the same list of names in the
    // message as in the help.
    const std::optional<pictures::GroupColumn> column = pictures::ParseGroupColumn(o.column);
    if (!column) return Refuse("--column " + o.column + ": must be " + pictures::GroupColumnNames());
    pictures::GenerationWindow window;
    if (auto error = pictures::MakeGenerationWindow(o.from, o.to, window)) return Refuse(*error);
    // Anything but "lines" falls through to the heat map; the layout can only be empty or
    // "heatmap" by then.
    if (o.layout == "lines") {
      // OnlyFor lets --range through for all per-group rows, so the layout that has no colour
      // scale must refuse it itself.
      if (!o.range.empty()) return Refuse("--range is for heat maps; --layout lines draws the values on an axis");
      std::vector<pictures::GroupSeries> groups;
      if (auto error = pictures::ReadGroupSeries(csv, selection, *column, slices, window, groups))
        return Refuse(*error);
      // The empty table stands for none: --table was refused for this kind, so Write does not
      // stage it.
      return Write(o, size, files,
                   [&](QPainter& painter) {
                     return pictures::PaintGroupLines(painter, groups, column->barTitle, column->basis, size, text);
                   },
                   {});
    }
    pictures::ColourRange range;
    // Parsed before the grids are read, so a malformed range is reported without going through the
    // rows.
    if (auto error = pictures::ParseColourRange(o.range, range)) return Refuse(*error);
    std::vector<pictures::GroupGrid> grids;
    if (auto error = pictures::ReadGroupGrids(csv, selection, *column, slices, window, grids)) return Refuse(*error);
    return Write(
        o, size, files,
        [&](QPainter& painter) { return pictures::PaintHeatMaps(painter, grids, *column, size, range, o.title); }, {});
  }
  std::vector<pictures::ReducedRun> runs;
  if (auto error = pictures::ReadRuns(csv, selection, slices, runs)) return Refuse(*error);
  // "heatmap" and "lines" were refused for population rows above, so the last case is reached only
  // by "panels" and by an empty layout.
  const pictures::RunLayout layout = o.layout == "overlay"  ? pictures::RunLayout::Overlay
                                     : o.layout == "series" ? pictures::RunLayout::Series
                                                            : pictures::RunLayout::Panels;
  return Write(o, size, files,
               [&](QPainter& painter) { return pictures::PaintRuns(painter, runs, layout, size, text); }, {});
}

}  // namespace vantorel::cli

#pragma once
// What the windows' context menus write: the chart's and the Groups window's pictures as
// PNG, and the series of the current or last run as the runner's population CSV.
//
// A file is only ever replaced by a complete new one, by the study's writer (StagedFiles),
// as every front end's: locked against another writer, written under an unpredictable
// temporary name beside it and renamed over it once it is complete, so a save that fails
// leaves whatever was there before, and never a partial file. A folder is refused; a
// device or pipe is written into.
#include <QByteArrayView>
#include <QImage>
#include <QString>
#include <optional>

namespace vantorel::ui {

struct RunSeries;

// The names offered for a new file.
inline constexpr const char* kImageFileName = "vantorel-chart.png";
inline constexpr const char* kDataFileName = "vantorel-run.csv";
inline constexpr const char* kGroupsImageFileName = "vantorel-groups.png";

// Writes `contents` to a new file and renames it to `path`, replacing the file there (the
// file chooser has asked), once all of it is written. Returns the reason when it fails.
std::optional<QString> ReplaceFile(const QString& path, QByteArrayView contents);

// Saves a picture as a PNG file; on failure returns the message to show, which starts
// with `what` ("The chart").
std::optional<QString> SavePicture(const QImage& picture, const QString& what, const QString& path);
// Saves the chart's picture as a PNG file; on failure returns the message to show.
std::optional<QString> SaveChartImage(const QImage& picture, const QString& path);
// Writes the series as the runner's population CSV; on failure returns the message to show.
std::optional<QString> ExportSeries(const RunSeries& series, const QString& path);

}  // namespace vantorel::ui

#pragma once
// Where the app asks for the name of a file to save to or to open. The chooser in use can be
// replaced, so that a front end without a user (the tests) is not blocked by a modal
// dialog.
#include <QString>

class QWidget;

namespace vantorel::ui {

class FileChooser {
 public:
  virtual ~FileChooser() = default;
  // Asks for a file to save to, offering `suggestedName`; `filter` names the file type,
  // as in "PNG image (*.png)", and `suffix` is added to a name typed without one. Returns
  // the path picked, or an empty string when the user cancels.
  virtual QString SaveFileName(QWidget* parent, const QString& caption, const QString& suggestedName,
                               const QString& filter, const QString& suffix) = 0;
  // Asks for an existing file to open, of the type `filter` names. Returns the path
  // picked, or an empty string when the user cancels.
  virtual QString OpenFileName(QWidget* parent, const QString& caption, const QString& filter) = 0;
};

// The chooser in use; by default one that shows the standard dialogs, opened in the
// folder last saved to or opened from (the working folder at first).
FileChooser& Chooser();

// Puts `chooser` in use (null restores the default) and returns the one it replaces.
// The caller keeps ownership and keeps it alive while it is in use.
FileChooser* SetChooser(FileChooser* chooser);

}  // namespace vantorel::ui

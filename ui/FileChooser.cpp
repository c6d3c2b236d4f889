/*
 * Asks for file names through modal Qt dialogs unless another chooser has been put in use.
 * Chooser() looks up the one in use at every call, so a replacement takes effect from the next
 * call.
 */
#include "FileChooser.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace vantorel::ui {

namespace {

class DialogChooser final : public FileChooser {
 public:
  QString SaveFileName(QWidget* parent, const QString& caption, const QString& suggestedName, const QString& filter,
                       const QString& suffix) override {
    // An absolute suggestedName is used as it stands, without folder_ in front.
    QFileDialog dialog(parent, caption, QDir(folder_).filePath(suggestedName), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(suffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    const QString path = dialog.selectedFiles().constFirst();
    // Reached only after a pick, so cancelling leaves the folder as it was.
    folder_ = QFileInfo(path).absolutePath();
    return path;
  }
  QString OpenFileName(QWidget* parent, const QString& caption, const QString& filter) override {
    QFileDialog dialog(parent, caption, folder_, filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    const QString path = dialog.selectedFiles().constFirst();
    folder_ = QFileInfo(path).absolutePath();
    return path;
  }

 private:
  // Read once, when the chooser is made; later changes of the working folder do not reach it.
  QString folder_ = QDir::currentPath();
};

// Not owned; null stands for the default, so a null returned by SetChooser can be passed back to
// restore it.
FileChooser* current = nullptr;

FileChooser& DefaultChooser() {
  // Made on first use: the dialog needs the application object.
  static DialogChooser chooser;
  return chooser;
}

}  // namespace

FileChooser& Chooser() { return current != nullptr ? *current : DefaultChooser(); }

FileChooser* SetChooser(FileChooser* chooser) {
  FileChooser* previous = current;
  current = chooser;
  return previous;
}

}  // namespace vantorel::ui

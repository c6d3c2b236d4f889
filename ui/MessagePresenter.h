#pragma once
// Where the app's messages go: the checks of the panel show a plain message, the
// last-resort handlers show an error, and the Experiment window asks before it replaces
// or continues a result. The presenter in use can be replaced, so that a
// front end without a user (the tests) is not blocked by a modal box.
#include <QString>
#include <QStringList>

class QWidget;

namespace vantorel::ui {

class MessagePresenter {
 public:
  virtual ~MessagePresenter() = default;
  // A plain message with one OK button, shown over `parent` (may be null).
  virtual void ShowMessage(QWidget* parent, const QString& text) = 0;
  // The standard error box: the message with an error icon.
  virtual void ShowError(const QString& text) = 0;
  // A question with a button per choice, shown over `parent`; the last choice is the one
  // Escape picks. Returns the index of the choice picked, or -1 if the box was closed.
  virtual int Ask(QWidget* parent, const QString& text, const QStringList& choices) = 0;
};

// The presenter in use; by default one that shows modal message boxes.
MessagePresenter& Presenter();

// Puts `presenter` in use (null restores the default) and returns the one it replaces.
// The caller keeps ownership and keeps it alive while it is in use.
MessagePresenter* SetPresenter(MessagePresenter* presenter);

}  // namespace vantorel::ui

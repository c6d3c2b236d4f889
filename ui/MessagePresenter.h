#pragma once
// Where the app's messages go: the checks of the panel show a plain message, and the
// last-resort handlers show an error. The presenter in use can be replaced, so that a
// front end without a user (the tests) is not blocked by a modal box.
#include <QString>

class QWidget;

namespace vantorel::ui {

class MessagePresenter {
 public:
  virtual ~MessagePresenter() = default;
  // A plain message with one OK button, shown over `parent` (may be null).
  virtual void ShowMessage(QWidget* parent, const QString& text) = 0;
  // The standard error box: the message with an error icon.
  virtual void ShowError(const QString& text) = 0;
};

// The presenter in use; by default one that shows modal message boxes.
MessagePresenter& Presenter();

// Puts `presenter` in use (null restores the default) and returns the one it replaces.
// The caller keeps ownership and keeps it alive while it is in use.
MessagePresenter* SetPresenter(MessagePresenter* presenter);

}  // namespace vantorel::ui

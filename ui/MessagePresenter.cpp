/*
 * Shows messages and questions in modal message boxes and holds the pointer through which another
 * presenter can take over. While that pointer is null, Presenter falls back on the static box
 * presenter, so callers need no setup first. Each box lives on the stack, since exec returns only
 * once the box is closed.
 */
#include "MessagePresenter.h"

#include <QCoreApplication>
#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

namespace vantorel::ui {

namespace {

// The application's title captions its boxes; the app sets none of its own, so this is
// the name of the program.
QString Title() { return QCoreApplication::applicationName(); }

class BoxPresenter final : public MessagePresenter {
 public:
  void ShowMessage(QWidget* parent, const QString& text) override {
    QMessageBox box(QMessageBox::NoIcon, Title(), text, QMessageBox::Ok, parent);
    box.exec();
  }
  void ShowError(const QString& text) override {
    QMessageBox box(QMessageBox::Critical, Title(), text, QMessageBox::Ok);
    box.exec();
  }
  int Ask(QWidget* parent, const QString& text, const QStringList& choices) override {
    QMessageBox box(QMessageBox::Question, Title(), text, QMessageBox::NoButton, parent);
    QList<QAbstractButton*> buttons;
    for (qsizetype i = 0; i < choices.size(); ++i) {
      QAbstractButton* button =
          box.addButton(choices[i], i + 1 == choices.size() ? QMessageBox::RejectRole : QMessageBox::AcceptRole);
      buttons.push_back(button);
    }
    // Names the last button as the one for Escape; an empty list has no back() to take.
    if (!buttons.isEmpty()) box.setEscapeButton(buttons.back());
    box.exec();
    // Buttons are stored in the order of `choices`, so their position is the answer; a button
    // outside the list gives -1.
    return static_cast<int>(buttons.indexOf(box.clickedButton()));
  }
};

BoxPresenter defaultPresenter;
MessagePresenter* current = nullptr;

}  // namespace

MessagePresenter& Presenter() { return current != nullptr ? *current : defaultPresenter; }

// Passing the returned pointer back later restores the earlier presenter, null included.
MessagePresenter* SetPresenter(MessagePresenter* presenter) {
  MessagePresenter* previous = current;
  current = presenter;
  return previous;
}

}  // namespace vantorel::ui

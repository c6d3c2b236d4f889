#include "MessagePresenter.h"

#include <QCoreApplication>
#include <QMessageBox>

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
};

BoxPresenter defaultPresenter;
MessagePresenter* current = nullptr;

}  // namespace

MessagePresenter& Presenter() { return current != nullptr ? *current : defaultPresenter; }

MessagePresenter* SetPresenter(MessagePresenter* presenter) {
  MessagePresenter* previous = current;
  current = presenter;
  return previous;
}

}  // namespace vantorel::ui

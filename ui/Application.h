#pragma once
// The application object: it creates and owns the three windows, and reports whatever an
// event handler raises in the standard error box instead of letting it end the program.
#include <QApplication>
#include <QString>

namespace vantorel::ui {

class Application : public QApplication {
 public:
  Application(int& argc, char** argv);
  ~Application() override;

  // Creates the panel (the main window), the chart window and the third window, all
  // hidden, and fills the global pointers Form1, Form2 and Form3.
  void CreateForms();
  // Frees the three windows and clears the pointers.
  void DestroyForms();

  // The standard error box with `message` (empty for an error that carries none).
  static void ShowException(const QString& message);

  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace vantorel::ui

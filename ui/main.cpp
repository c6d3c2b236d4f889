// The entry point of the desktop app: create the application and its three windows, show
// the panel and run the event loop until the panel is closed. Anything raised while the
// windows are created, or that escapes the event loop, is shown in the standard error box
// and ends the program.
#include <exception>

#include "Application.h"
#include "ControlPanel.h"
#include "Provenance.h"

int main(int argc, char** argv) {
  using vantorel::ui::Application;
  vantorel::study::RememberCommandLine(argc, argv);  // for the records of experiments
  Application app(argc, argv);
  try {
    app.CreateForms();
    app.Panel().show();
    Application::exec();
  } catch (const std::exception& error) {
    Application::ShowException(QString::fromUtf8(error.what()));
  } catch (...) {
    Application::ShowException(QString());
  }
  return 0;
}

// Runs the app's tests inside the app's own application object, on the offscreen
// platform unless another one is asked for.
#include <gtest/gtest.h>

#include "Application.h"

namespace {

QtMessageHandler defaultHandler = nullptr;

// The offscreen platform cannot bring a window to the front and says so each time the
// chart window is shown; that is expected here.
void QuietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message == QLatin1String("This plugin does not support raise()")) return;
  defaultHandler(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  defaultHandler = qInstallMessageHandler(QuietHandler);
  vantorel::ui::Application app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

/*
 * Builds a plain form with fixed constructor arguments and an object name.
 */
#include "SpareWindow.h"

namespace vantorel::ui {

SpareWindow::SpareWindow() : Form(QStringLiteral("Form3"), 248, 254, 696, 480) {
  setObjectName(QStringLiteral("Form3"));
}

}  // namespace vantorel::ui

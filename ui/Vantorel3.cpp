/*
 * Builds a window titled Form3 and defines its global pointer, null at first.
 */
#include "Vantorel3.h"

namespace vantorel::ui {

TForm3* Form3 = nullptr;

TForm3::TForm3() : Form(QStringLiteral("Form3"), 248, 254, 696, 480) {
  setObjectName(QStringLiteral("Form3"));
}

}  // namespace vantorel::ui

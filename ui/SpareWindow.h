#pragma once
// A third window, created hidden with the others and never shown.
#include "Form.h"

namespace vantorel::ui {

class SpareWindow : public Form {
 public:
  SpareWindow();
};

}  // namespace vantorel::ui

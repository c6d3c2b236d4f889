#pragma once
// A third window, created hidden with the others and never shown.
#include "Form.h"

namespace vantorel::ui {

class TForm3 : public Form {
 public:
  TForm3();
};

extern TForm3* Form3;

}  // namespace vantorel::ui

/*
 * Builds the stream on the first call and returns that same object afterwards.
 */
#include "ProcessStream.h"

namespace vantorel::ui {

RandomStream& ProcessRandomStream() {
  static RandomStream stream(1);
  return stream;
}

}  // namespace vantorel::ui

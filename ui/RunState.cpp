/*
 * Starts both flags cleared and builds the stream on first use.
 */
#include "RunState.h"

namespace vantorel::ui {

uint8_t stopRequested = 0;
uint8_t slowMotion = 0;

RandomStream& ProcessRandomStream() {
  static RandomStream stream(1);
  return stream;
}

}  // namespace vantorel::ui

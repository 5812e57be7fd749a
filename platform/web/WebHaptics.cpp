/*
 * Passes vibration requests on to the browser, doing nothing where navigator.vibrate is missing.
 */
#include "platform/web/WebHaptics.h"

#include <emscripten/emscripten.h>

#include <algorithm>

namespace web {
namespace {
// clang-format off
EM_JS(void, BrowserVibrate, (int ms, int cancel), {
  if (!navigator.vibrate) return;
  if (cancel) navigator.vibrate(0);
  navigator.vibrate(ms);
});
// clang-format on
}  // namespace

void WebHaptics::Vibrate(int64_t milliseconds, int /*amplitude*/, bool cancelRunning) {
  // Clamped before narrowing, so a huge 64-bit length becomes 10000 and a negative one 0.
  BrowserVibrate(static_cast<int>(std::clamp<int64_t>(milliseconds, 0, 10000)), cancelRunning ? 1 : 0);
}

}  // namespace web

// Asks emscripten's OpenAL for its audio context's state: the one thing the page knows that the
// OpenAL calls do not say.
#include "platform/web/WebAudio.h"

#include <emscripten/emscripten.h>

namespace web {
namespace {
// clang-format off
EM_JS(int, PageAudioRunning, (), {
  return typeof AL !== 'undefined' && AL.currentCtx && AL.currentCtx.audioCtx.state === 'running' ? 1 : 0;
});
// clang-format on
}  // namespace

bool AudioRunning() { return PageAudioRunning() != 0; }

}  // namespace web

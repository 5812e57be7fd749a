// The browser's side of sound: its audio context starts suspended and runs from the page's first
// touch, click or key (emscripten's OpenAL resumes it then), as browsers require.
#pragma once

namespace web {

// True once the page's audio runs; false before the first touch, or with no audio context.
bool AudioRunning();

}  // namespace web

// What the crash test's writer saves each frame: keys of every kind, all derived from the frame
// number, so a store read after a kill shows whether it holds one whole frame or a mix.
#pragma once

#include <string>

#include "platform/engine/PreferenceStore.h"

namespace prefstest {

inline constexpr int kFrameInts = 6;
inline constexpr int kFrameFloats = 4;

inline int FrameInt(int frame, int i) { return frame * (i + 3) - i; }
inline double FrameFloat(int frame, int i) { return frame * 1234.5678 / (i + 1); }
inline std::string FrameText(int frame) { return "frame " + std::to_string(frame); }
// Big enough to spill over several pages, so every frame rewrites a few of them.
inline std::string FrameBlob(int frame) {
  return std::string(6000, static_cast<char>('a' + frame % 26)) + FrameText(frame);
}

inline void WriteFrame(engine::PreferenceStore& store, int frame) {
  store.SetInt("frame", frame);
  for (int i = 0; i < kFrameInts; ++i) store.SetInt("int" + std::to_string(i), FrameInt(frame, i));
  for (int i = 0; i < kFrameFloats; ++i) store.SetFloat("float" + std::to_string(i), FrameFloat(frame, i));
  store.SetString("text", FrameText(frame));
  store.SetString("blob", FrameBlob(frame));
  if (frame % 2)
    store.SetInt("odd", frame);  // exists on odd frames only: deletions are part of a frame
  else
    store.DeleteKey("odd");
}

// Empty when the store holds exactly the keys of `frame` (frame 0: none at all, nothing was saved
// yet); otherwise the first key that disagrees.
inline std::string FrameMismatch(const engine::PreferenceStore& store, int frame) {
  if (frame == 0) {
    for (const char* key : {"frame", "int0", "float0", "text", "blob", "odd"})
      if (store.HasKey(key)) return key;
    return {};
  }
  for (int i = 0; i < kFrameInts; ++i)
    if (store.GetInt("int" + std::to_string(i)) != FrameInt(frame, i)) return "int" + std::to_string(i);
  for (int i = 0; i < kFrameFloats; ++i)
    if (store.GetFloat("float" + std::to_string(i)) != FrameFloat(frame, i)) return "float" + std::to_string(i);
  if (store.GetString("text") != FrameText(frame)) return "text";
  if (store.GetString("blob") != FrameBlob(frame)) return "blob";
  if (store.HasKey("odd") != (frame % 2 == 1) || (frame % 2 && store.GetInt("odd") != frame)) return "odd";
  return {};
}

}  // namespace prefstest

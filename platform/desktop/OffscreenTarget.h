// The framebuffer an offscreen window draws into: of any size, remade when the window is resized
// and read back for screenshots. (The offscreen video driver's own surface keeps its first size.)
#pragma once

#include <string>

namespace desktop {

class OffscreenTarget {
 public:
  OffscreenTarget() = default;
  ~OffscreenTarget();
  OffscreenTarget(const OffscreenTarget&) = delete;
  OffscreenTarget& operator=(const OffscreenTarget&) = delete;

  // Makes the framebuffer width x height unless it already is; false with the reason on failure.
  bool Ensure(int width, int height, std::string* error);
  // Draws and reads go to this framebuffer from now on.
  void Bind() const;

 private:
  void Release();
  unsigned framebuffer_ = 0, color_ = 0, depth_ = 0;
  int width_ = 0, height_ = 0;
};

}  // namespace desktop

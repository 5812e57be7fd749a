// The framebuffer an offscreen window draws into: of any size, remade when the window is resized
// and read back for screenshots. (The offscreen video driver's own surface keeps its first size.)
// It is multisampled where the driver allows, so that the scene's edges come out smooth: the
// scene is drawn into the samples, resolved into a plain framebuffer, and the widgets (whose
// shader smooths its own edges) are drawn over that and read from it.
#pragma once

#include <string>

namespace desktop {

class OffscreenTarget {
 public:
  // samples: a pixel's, asked for; fewer where the driver offers fewer.
  explicit OffscreenTarget(int samples) : asked_(samples) {}
  ~OffscreenTarget();
  OffscreenTarget(const OffscreenTarget&) = delete;
  OffscreenTarget& operator=(const OffscreenTarget&) = delete;

  // Makes the framebuffer width x height unless it already is; false with the reason on failure.
  bool Ensure(int width, int height, std::string* error);
  // Draws go to the multisampled framebuffer from now on.
  void Bind() const;
  // Resolves what was drawn into the plain framebuffer, which draws and reads then go to.
  void Resolve() const;
  // Reads (and draws) go to the plain framebuffer, as the last Resolve() left it.
  void BindResolved() const;
  // Samples a pixel of the drawn framebuffer holds (1: not multisampled).
  int samples() const { return samples_; }

 private:
  void Release();
  bool Make(int width, int height, int samples);
  unsigned framebuffer_ = 0, color_ = 0, depth_ = 0;
  unsigned resolved_ = 0, resolvedColor_ = 0;  // the plain copy reads come from, when multisampled
  int asked_ = 1, width_ = 0, height_ = 0, samples_ = 1;
};

}  // namespace desktop

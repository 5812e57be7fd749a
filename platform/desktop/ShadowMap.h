// The sun's depth picture of the scene, for soft shadows: a small depth texture compared with
// filtering (the hardware blends four compared texels, which makes the edge soft), fitted each frame around
// what the camera sees of the shadow casters.
#pragma once

#include "platform/engine/Math.h"

namespace desktop {

class CameraView;

class ShadowMap {
 public:
  static constexpr int kTexels = 1024;

  ShadowMap() = default;
  ~ShadowMap();
  ShadowMap(const ShadowMap&) = delete;
  ShadowMap& operator=(const ShadowMap&) = delete;

  // The depth texture and its framebuffer; false when the driver cannot make them.
  bool Create();
  // Binds the map for drawing depth and clears it; End goes back to the framebuffer and
  // viewport that were bound before.
  void Begin();
  void End();
  unsigned texture() const { return texture_; }

  // The sun's view and projection for casters inside [lo, hi] (world bounds): the box seen from
  // the sun that holds every caster along the sun's direction and, across it, the part of the
  // casters' height range that the camera sees (all of the bounds when it looks level).
  static engine::Mat4 Fit(engine::Vec3 lo, engine::Vec3 hi, const CameraView& view);

 private:
  unsigned texture_ = 0, framebuffer_ = 0;
  int previousFramebuffer_ = 0;
  int previousViewport_[4] = {0, 0, 0, 0};
};

}  // namespace desktop

// The view of the main camera on a screen of a given size: the matrices the renderer draws
// with, and the mapping between screen pixels and world rays or points. The camera looks along
// its local +Z with +Y up, as the scenes are authored. An orthographic camera with a framing is
// fitted to the screen, into the part of the screen the HUD leaves free: the box the renderer
// frames on it (the work on the line, see LineView) whole, or else its framing. On an upright
// screen (or any screen up to the camera's portraitUpToAspect) the fitted view may turn to show
// the line along its length; only this view moves, the game's camera stays where the game put it.
#pragma once

#include "platform/engine/Math.h"

namespace engine {
class Camera;
}

namespace desktop {

struct UiRect;

class CameraView {
 public:
  // Clip planes of every camera: the distances the scenes are authored for.
  static constexpr float kNear = 0.3f;
  static constexpr float kFar = 1000.0f;
  static constexpr float kFittedNear = -100.0f;  // a fitted orthographic view's

  // The view of camera (a default orthographic view at the origin when null) on a screen of
  // width x height pixels.
  static CameraView Of(const engine::Camera* camera, int width, int height);
  // The pixels (from the bottom left) a camera's framing is fitted into on that screen: the safe
  // area less the HUD margins for the screen's shape.
  static UiRect FreeRect(const engine::Camera& camera, int width, int height);
  // Whether a screen of that size takes the camera's upright view: a screen no wider than the
  // camera's portraitUpToAspect, a camera with a portrait turn and framing.
  static bool Upright(const engine::Camera& camera, int width, int height);
  // The camera's position and rotation turned to its upright view: about the world vertical
  // through the point its axis meets the ground (y = 0), to the portrait pitch.
  static void TurnUpright(const engine::Camera& camera, engine::Vec3& eye, engine::Quat& rotation);

  // A ray from the near plane through pixel (x, y), measured from the bottom left corner.
  struct Ray {
    engine::Vec3 origin, direction;
  };
  Ray ScreenPointToRay(float x, float y) const;
  // The pixel (from the bottom left) a world point lands on; false when it is behind the camera.
  bool WorldToScreen(engine::Vec3 world, engine::Vec2& pixel) const;
  // World units covered by the screen height at a point: sizes effects the same on any scene.
  float WorldHeightAt(engine::Vec3 world) const;

  const engine::Mat4& viewProjection() const { return viewProjection_; }
  engine::Vec3 eye() const { return eye_; }
  engine::Vec3 forward() const { return forward_; }
  bool orthographic() const { return orthographic_; }
  // A fitted camera's framing on the screen, in pixels from the bottom left; false when the view
  // is not fitted.
  bool framed(UiRect& rect) const;

 private:
  engine::Mat4 viewProjection_{1.0f};
  engine::Mat4 inverse_{1.0f};
  engine::Vec3 eye_{0, 0, 0};
  engine::Vec3 forward_{0, 0, 1};
  bool orthographic_ = true;
  bool fitted_ = false;
  float framed_[4] = {0, 0, 0, 0};  // x, y, width, height
  float orthographicSize_ = 5;      // half the screen height in world units
  float tanHalfFov_ = 0.577f;
  int width_ = 1, height_ = 1;
};

}  // namespace desktop

// Camera matrices: the camera's world transform without scale, its +Z turned into GL's -Z.
#include "platform/desktop/CameraView.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/desktop/UiLayout.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Render.h"

namespace desktop {

namespace {

// The orthographic projection that puts the camera's framing, whole and undistorted, in the
// middle of free: world units per pixel are whatever the tighter direction needs, and the
// camera's axis lands on free's centre.
engine::Mat4 FittedOrtho(const engine::Camera& camera, engine::Vec2 framing, const UiRect& free, float width, float height,
                         float& halfHeight, UiRect& framed) {
  const float size = std::max(camera.orthographicSize, 1e-3f);
  const float frameW = 2 * size * framing.x, frameH = 2 * size * framing.y;
  const float unitsPerPixel = std::max(frameW / std::max(free.width, 1.0f), frameH / std::max(free.height, 1.0f));
  const engine::Vec2 c = free.center();
  halfHeight = 0.5f * height * unitsPerPixel;
  const float w = frameW / unitsPerPixel, h = frameH / unitsPerPixel;
  framed = {c.x - w / 2, c.y - h / 2, w, h};
  // A fitted view reaches further down the screen than the authored one, to ground that lies
  // behind the camera's position: the near plane moves back so that nothing there is cut off.
  return glm::ortho(-c.x * unitsPerPixel, (width - c.x) * unitsPerPixel, -c.y * unitsPerPixel,
                    (height - c.y) * unitsPerPixel, CameraView::kFittedNear, CameraView::kFar);
}

// The framing, in shares of the camera size, that a screen of that shape fits.
engine::Vec2 FramingFor(const engine::Camera& camera, int width, int height) {
  if (CameraView::Upright(camera, width, height)) return {camera.portraitFramingWidth, camera.portraitFramingHeight};
  return {camera.framingWidth, camera.framingHeight};
}

}  // namespace

bool CameraView::Upright(const engine::Camera& camera, int width, int height) {
  return camera.orthographic && camera.framingWidth > 0 && camera.framingHeight > 0 && camera.portraitTurn != 0 &&
         camera.portraitFramingWidth > 0 && camera.portraitFramingHeight > 0 && !UiLayout::Landscape(width, height);
}

void CameraView::TurnUpright(const engine::Camera& camera, engine::Vec3& eye, engine::Quat& rotation) {
  const engine::Vec3 forward = glm::normalize(rotation * engine::Vec3(0, 0, 1));
  // The turn's pivot: where the axis meets the ground, or a point ahead when it never does.
  const float distance = forward.y < -1e-3f ? eye.y / -forward.y : 10.0f;
  const engine::Vec3 pivot = eye + distance * forward;
  const float heading = std::atan2(forward.x, forward.z) + glm::radians(camera.portraitTurn);
  const float pitch = camera.portraitPitch != 0 ? glm::radians(camera.portraitPitch) : std::asin(std::clamp(-forward.y, -1.0f, 1.0f));
  rotation = glm::angleAxis(heading, engine::Vec3(0, 1, 0)) * glm::angleAxis(pitch, engine::Vec3(1, 0, 0));
  eye = pivot - distance * glm::normalize(rotation * engine::Vec3(0, 0, 1));
}

UiRect CameraView::FreeRect(const engine::Camera& camera, int width, int height) {
  const bool wide = UiLayout::Landscape(width, height);
  const float scale = UiLayout::ScaleFor(width, height);
  const UiRect safe = UiLayout::SafeRect(width, height, SafeArea::Current());
  const engine::Vec2 framing = FramingFor(camera, width, height);
  const float frameW = std::max(framing.x, 1e-3f), frameH = std::max(framing.y, 1e-3f);
  // Margins that leave nothing fall back to the whole safe area.
  UiRect best = safe;
  float bestUnits = -1;  // framing shares per pixel: the smaller, the larger the framing shows
  for (const engine::Vec4& margins : wide ? camera.landscapeMargins : camera.portraitMargins) {
    const engine::Vec4 m = margins * scale;
    const float w = safe.width - m[2] - m[3], h = safe.height - m[0] - m[1];
    if (w < 1 || h < 1) continue;
    const float units = std::max(frameW / w, frameH / h);
    if (bestUnits < 0 || units < bestUnits) best = {safe.x + m[2], safe.y + m[1], w, h}, bestUnits = units;
  }
  return best;
}

CameraView CameraView::Of(const engine::Camera* camera, int width, int height) {
  CameraView v;
  v.width_ = std::max(width, 1);
  v.height_ = std::max(height, 1);
  const float aspect = static_cast<float>(v.width_) / static_cast<float>(v.height_);
  engine::Quat rotation{1, 0, 0, 0};
  float fov = 60;
  if (camera) {
    const engine::Transform& t = camera->gameObject().transform();
    v.eye_ = t.position();
    rotation = t.rotation();
    if (Upright(*camera, v.width_, v.height_)) TurnUpright(*camera, v.eye_, rotation);
    v.orthographic_ = camera->orthographic;
    v.orthographicSize_ = std::max(camera->orthographicSize, 1e-3f);
    fov = std::clamp(camera->fieldOfView, 1.0f, 179.0f);
  }
  v.forward_ = glm::normalize(rotation * engine::Vec3(0, 0, 1));
  v.tanHalfFov_ = std::tan(glm::radians(fov) * 0.5f);
  const engine::Mat4 cameraToWorld = glm::translate(engine::Mat4(1.0f), v.eye_) * glm::mat4_cast(rotation);
  const engine::Mat4 view = glm::scale(engine::Mat4(1.0f), engine::Vec3(1, 1, -1)) * glm::inverse(cameraToWorld);
  engine::Mat4 projection;
  if (v.orthographic_ && camera && camera->framingWidth > 0 && camera->framingHeight > 0) {
    UiRect framed;
    projection = FittedOrtho(*camera, FramingFor(*camera, v.width_, v.height_), FreeRect(*camera, v.width_, v.height_), static_cast<float>(v.width_),
                             static_cast<float>(v.height_), v.orthographicSize_, framed);
    v.fitted_ = true;
    v.framed_[0] = framed.x, v.framed_[1] = framed.y, v.framed_[2] = framed.width, v.framed_[3] = framed.height;
  } else if (v.orthographic_) {
    const float h = v.orthographicSize_, w = h * aspect;
    projection = glm::ortho(-w, w, -h, h, kNear, kFar);
  } else {
    projection = glm::perspective(glm::radians(fov), aspect, kNear, kFar);
  }
  v.viewProjection_ = projection * view;
  v.inverse_ = glm::inverse(v.viewProjection_);
  return v;
}

bool CameraView::framed(UiRect& rect) const {
  if (fitted_) rect = {framed_[0], framed_[1], framed_[2], framed_[3]};
  return fitted_;
}

CameraView::Ray CameraView::ScreenPointToRay(float x, float y) const {
  const float nx = 2 * x / static_cast<float>(width_) - 1, ny = 2 * y / static_cast<float>(height_) - 1;
  const glm::vec4 nearH = inverse_ * glm::vec4(nx, ny, -1, 1);
  const glm::vec4 farH = inverse_ * glm::vec4(nx, ny, 1, 1);
  const engine::Vec3 nearP = engine::Vec3(nearH) / nearH.w, farP = engine::Vec3(farH) / farH.w;
  return {nearP, glm::normalize(farP - nearP)};
}

bool CameraView::WorldToScreen(engine::Vec3 world, engine::Vec2& pixel) const {
  const glm::vec4 clip = viewProjection_ * glm::vec4(world, 1);
  if (clip.w <= 0) return false;
  const engine::Vec3 ndc = engine::Vec3(clip) / clip.w;
  pixel = {(ndc.x + 1) * 0.5f * static_cast<float>(width_), (ndc.y + 1) * 0.5f * static_cast<float>(height_)};
  return true;
}

float CameraView::WorldHeightAt(engine::Vec3 world) const {
  if (orthographic_) return 2 * orthographicSize_;
  const float depth = std::max(glm::dot(world - eye_, forward_), kNear);
  return 2 * depth * tanHalfFov_;
}

}  // namespace desktop

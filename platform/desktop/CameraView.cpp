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

// What a fitted view must show, in world units across and up the view: the box whole inside the
// part of the screen the HUD leaves free, and the floor under it inside the safe area.
struct Extent {
  engine::Vec2 box{0, 0}, floor{0, 0};
  float shortSide = 0;  // the least the safe area's short side spans
};

// World units per pixel that fit an extent whose middle lands on free's centre.
float UnitsPerPixel(const Extent& e, const UiRect& free, const UiRect& safe) {
  const engine::Vec2 c = free.center();
  const float halfW = std::min(c.x - safe.x, safe.x + safe.width - c.x),
              halfH = std::min(c.y - safe.y, safe.y + safe.height - c.y);
  return std::max({std::max(e.box.x, 1e-3f) / std::max(free.width, 1.0f),
                   std::max(e.box.y, 1e-3f) / std::max(free.height, 1.0f), e.floor.x / std::max(2 * halfW, 1.0f),
                   e.floor.y / std::max(2 * halfH, 1.0f),
                   e.shortSide / std::max(std::min(safe.width, safe.height), 1.0f)});
}

// The orthographic projection that puts an extent, undistorted, in the middle of free: world
// units per pixel are whatever the tightest direction needs, and the camera's axis lands on
// free's centre. framed is where the box lands.
engine::Mat4 FittedOrtho(const Extent& extent, const UiRect& free, const UiRect& safe, float width, float height,
                         float& halfHeight, UiRect& framed) {
  const float unitsPerPixel = UnitsPerPixel(extent, free, safe);
  const engine::Vec2 c = free.center();
  halfHeight = 0.5f * height * unitsPerPixel;
  const float w = extent.box.x / unitsPerPixel, h = extent.box.y / unitsPerPixel;
  framed = {c.x - w / 2, c.y - h / 2, w, h};
  // A fitted view reaches further down the screen than the authored one, to ground that lies
  // behind the camera's position: the near plane moves back so that nothing there is cut off.
  return glm::ortho(-c.x * unitsPerPixel, (width - c.x) * unitsPerPixel, -c.y * unitsPerPixel,
                    (height - c.y) * unitsPerPixel, CameraView::kFittedNear, CameraView::kFar);
}

bool Fitted(const engine::Camera& camera) {
  return camera.orthographic && camera.framingWidth > 0 && camera.framingHeight > 0;
}

// Turns a view about the world vertical through the point its axis meets the ground (y = 0) by
// turn degrees, to pitch degrees down (0 keeps its pitch).
void TurnAboutGround(engine::Vec3& eye, engine::Quat& rotation, float turn, float pitchDegrees) {
  const engine::Vec3 forward = glm::normalize(rotation * engine::Vec3(0, 0, 1));
  // The turn's pivot: where the axis meets the ground, or a point ahead when it never does.
  const float distance = forward.y < -1e-3f ? eye.y / -forward.y : 10.0f;
  const engine::Vec3 pivot = eye + distance * forward;
  const float heading = std::atan2(forward.x, forward.z) + glm::radians(turn);
  const float pitch = pitchDegrees != 0 ? glm::radians(pitchDegrees) : std::asin(std::clamp(-forward.y, -1.0f, 1.0f));
  rotation = glm::angleAxis(heading, engine::Vec3(0, 1, 0)) * glm::angleAxis(pitch, engine::Vec3(1, 0, 0));
  eye = pivot - distance * glm::normalize(rotation * engine::Vec3(0, 0, 1));
}

// The camera's position and rotation as a screen of that shape sees them: turned upright, or as
// authored.
void ViewPose(const engine::Camera& camera, int width, int height, engine::Vec3& eye, engine::Quat& rotation) {
  const engine::Transform& t = camera.gameObject().transform();
  eye = t.position();
  rotation = t.rotation();
  if (CameraView::Upright(camera, width, height)) CameraView::TurnUpright(camera, eye, rotation);
}

// What a fitted view must show: the framed box and its floor as they lie under the view's
// rotation, or the camera's framing for the screen's shape.
Extent FitExtent(const engine::Camera& camera, int width, int height, const engine::Quat& rotation) {
  Extent e;
  if (camera.framedBox.set) {
    const engine::ViewBox& b = camera.framedBox;
    const engine::Vec3 right = rotation * engine::Vec3(1, 0, 0), up = rotation * engine::Vec3(0, 1, 0);
    auto across = [&](engine::Vec3 half) {
      const engine::Vec3 axis = b.rotation * half;
      return 2.0f * engine::Vec2(std::abs(glm::dot(axis, right)), std::abs(glm::dot(axis, up)));
    };
    for (int i = 0; i < 3; ++i) {
      engine::Vec3 half{0, 0, 0};
      half[i] = b.halfSize[i];
      e.box += across(half);
    }
    e.floor = across({b.floorHalfWidth, 0, 0});
    e.shortSide = std::max(camera.closestShortSide, 0.0f);
    return e;
  }
  const bool upright = CameraView::Upright(camera, width, height);
  const float size = std::max(camera.orthographicSize, 1e-3f);
  const engine::Vec2 framing = upright ? engine::Vec2(camera.portraitFramingWidth, camera.portraitFramingHeight)
                                       : engine::Vec2(camera.framingWidth, camera.framingHeight);
  e.box = 2 * size * glm::max(framing, engine::Vec2(1e-3f));
  return e;
}

}  // namespace

bool CameraView::Upright(const engine::Camera& camera, int width, int height) {
  const float aspect = static_cast<float>(std::max(width, 1)) / static_cast<float>(std::max(height, 1));
  return Fitted(camera) && camera.portraitTurn != 0 && camera.portraitFramingWidth > 0 &&
         camera.portraitFramingHeight > 0 && aspect <= std::max(camera.portraitUpToAspect, 1.0f);
}

void CameraView::TurnUpright(const engine::Camera& camera, engine::Vec3& eye, engine::Quat& rotation) {
  TurnAboutGround(eye, rotation, camera.portraitTurn, camera.portraitPitch);
}

UiRect CameraView::FreeRect(const engine::Camera& camera, int width, int height) {
  const bool wide = UiLayout::Landscape(width, height);
  const float scale = UiLayout::ScaleFor(width, height);
  const UiRect safe = UiLayout::SafeRect(width, height, SafeArea::Current());
  engine::Vec3 eye;
  engine::Quat rotation;
  ViewPose(camera, width, height, eye, rotation);
  const Extent extent = FitExtent(camera, width, height, rotation);
  // Margins that leave nothing fall back to the whole safe area.
  UiRect best = safe;
  float bestUnits = -1;  // world units per pixel: the smaller, the larger the view shows
  for (const engine::Vec4& margins : wide ? camera.landscapeMargins : camera.portraitMargins) {
    const engine::Vec4 m = margins * scale;
    const UiRect free{safe.x + m[2], safe.y + m[1], safe.width - m[2] - m[3], safe.height - m[0] - m[1]};
    if (free.width < 1 || free.height < 1) continue;
    const float units = UnitsPerPixel(extent, free, safe);
    if (bestUnits < 0 || units < bestUnits) best = free, bestUnits = units;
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
    ViewPose(*camera, v.width_, v.height_, v.eye_, rotation);
    // A framed box is looked at from its centre; an orthographic view has no other use for the eye.
    if (camera->framedBox.set && Fitted(*camera)) v.eye_ = camera->framedBox.centre;
    v.orthographic_ = camera->orthographic;
    v.orthographicSize_ = std::max(camera->orthographicSize, 1e-3f);
    fov = std::clamp(camera->fieldOfView, 1.0f, 179.0f);
  }
  v.forward_ = glm::normalize(rotation * engine::Vec3(0, 0, 1));
  v.tanHalfFov_ = std::tan(glm::radians(fov) * 0.5f);
  const engine::Mat4 cameraToWorld = glm::translate(engine::Mat4(1.0f), v.eye_) * glm::mat4_cast(rotation);
  const engine::Mat4 view = glm::scale(engine::Mat4(1.0f), engine::Vec3(1, 1, -1)) * glm::inverse(cameraToWorld);
  engine::Mat4 projection;
  if (camera && Fitted(*camera)) {
    UiRect framed;
    projection = FittedOrtho(FitExtent(*camera, v.width_, v.height_, rotation), FreeRect(*camera, v.width_, v.height_),
                             UiLayout::SafeRect(v.width_, v.height_, SafeArea::Current()), static_cast<float>(v.width_),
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

// The shadow map's GL objects and the fitting of the sun's view around the casters.
#include "platform/desktop/ShadowMap.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <vector>

#include "platform/desktop/CameraView.h"
#include "platform/desktop/Gl.h"
#include "platform/desktop/Lighting.h"

namespace desktop {
namespace {

using engine::Vec3;

constexpr float kMargin = 0.5f;  // world units around the fitted box, so soft edges are not cut

// Where the camera's view of the height slab [lo.y, hi.y] lies, clamped to the bounds: the
// screen's corner rays met with the slab's bottom and top.
std::vector<Vec3> SeenPart(Vec3 lo, Vec3 hi, const CameraView& view) {
  std::vector<Vec3> points;
  // The screen's corners on the near and far planes, back in the world.
  const engine::Mat4 inverse = glm::inverse(view.viewProjection());
  auto world = [&](float x, float y, float z) {
    const glm::vec4 p = inverse * glm::vec4(x, y, z, 1);
    return Vec3(p) / p.w;
  };
  for (float x : {-1.0f, 1.0f})
    for (float y : {-1.0f, 1.0f}) {
      const Vec3 origin = world(x, y, -1), direction = glm::normalize(world(x, y, 1) - origin);
      if (std::abs(direction.y) < 0.1f) return {};
      for (float h : {lo.y, hi.y}) {
        const float t = (h - origin.y) / direction.y;
        if (t < 0) return {};
        points.push_back(glm::clamp(origin + t * direction, lo, hi));
      }
    }
  return points;
}

}  // namespace

ShadowMap::~ShadowMap() {
  if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
  if (texture_) glDeleteTextures(1, &texture_);
}

bool ShadowMap::Create() {
  glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, kTexels, kTexels, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT,
               nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindTexture(GL_TEXTURE_2D, 0);
  GLint previous = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
  glGenFramebuffers(1, &framebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture_, 0);
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
  return ok;
}

void ShadowMap::Begin() {
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previousFramebuffer_);
  glGetIntegerv(GL_VIEWPORT, previousViewport_);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glViewport(0, 0, kTexels, kTexels);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  // Pushed back a little, so a lit face does not shadow itself.
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 2.0f);
}

void ShadowMap::End() {
  glDisable(GL_POLYGON_OFFSET_FILL);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFramebuffer_));
  glViewport(previousViewport_[0], previousViewport_[1], previousViewport_[2], previousViewport_[3]);
}

engine::Mat4 ShadowMap::Fit(Vec3 lo, Vec3 hi, const CameraView& view) {
  const Vec3 centre = (lo + hi) * 0.5f, sun = Lighting::TowardSun();
  const float reach = glm::length(hi - lo) + 1;
  const engine::Mat4 look = glm::lookAt(centre + sun * reach, centre, Vec3(0, 1, 0));
  std::vector<Vec3> across = SeenPart(lo, hi, view);
  std::array<Vec3, 8> box;
  for (int i = 0; i < 8; ++i)
    box[static_cast<size_t>(i)] = {i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z};
  if (across.empty()) across.assign(box.begin(), box.end());
  Vec3 a(1e30f), b(-1e30f);
  for (const Vec3& p : across) {
    const Vec3 q(look * glm::vec4(p, 1));
    a = glm::min(a, q);
    b = glm::max(b, q);
  }
  float nearest = -1e30f, farthest = 1e30f;  // view space looks down -Z
  for (const Vec3& p : box) {
    const float z = (look * glm::vec4(p, 1)).z;
    nearest = std::max(nearest, z);
    farthest = std::min(farthest, z);
  }
  return glm::ortho(a.x - kMargin, b.x + kMargin, a.y - kMargin, b.y + kMargin, -nearest - kMargin,
                    -farthest + kMargin) *
         look;
}

}  // namespace desktop

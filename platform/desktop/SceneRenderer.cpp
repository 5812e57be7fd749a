// The scene walk and the mesh, particle and trail passes.
#include "platform/desktop/SceneRenderer.h"

#include <algorithm>

#include "platform/desktop/AnimatorMotion.h"
#include "platform/desktop/CameraView.h"
#include "platform/desktop/EffectMotion.h"
#include "platform/desktop/Gl.h"
#include "platform/desktop/Lighting.h"
#include "platform/desktop/SceneRoots.h"
#include "platform/engine/Render.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"

namespace desktop {
namespace {

const char* kTrailVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProjection;
out vec4 vColor;
void main() {
  vColor = aColor;
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

const char* kTrailFragment = R"(#version 330 core
in vec4 vColor;
out vec4 oColor;
void main() { oColor = vColor; }
)";

constexpr float kTrailWidthPerScale = 0.6f;  // a trail is this much of its object's size wide

float LargestAxis(engine::Vec3 v) { return std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)}); }

// The area of an instance's top face in the world: what it may cover of the picture, roughly.
float Footprint(const MeshInstance& m) {
  return glm::length(glm::cross(engine::Vec3(m.model[0]), engine::Vec3(m.model[2])));
}

// What the sun's map holds: solid things that stand on the floors. Sparks and lamps glow, the
// floors, slabs and the stripes painted on them only receive, and parts a few centimetres
// across cast too little to see.
bool CastsShadow(const MeshInstance& m) {
  if (m.glow >= 0.5f || m.surface != static_cast<float>(Surface::Plain)) return false;
  return LargestAxis(engine::Vec3(glm::length(engine::Vec3(m.model[0])), glm::length(engine::Vec3(m.model[1])),
                                  glm::length(engine::Vec3(m.model[2])))) > 0.12f;
}

// Small before large: the wide floors and the ground go after what stands on them, so that the
// depth test turns their hidden pixels away before they are shaded.
void SmallFirst(std::vector<MeshInstance>::iterator first, std::vector<MeshInstance>::iterator last) {
  std::stable_sort(first, last,
                   [](const MeshInstance& a, const MeshInstance& b) { return Footprint(a) < Footprint(b); });
}

}  // namespace

SceneRenderer::~SceneRenderer() {
  if (trailVao_) glDeleteVertexArrays(1, &trailVao_);
}

bool SceneRenderer::Create(std::string* error) {
  if (!meshes_.Create(error)) return false;
  if (!shadows_.Create()) {
    if (error) *error = "the shadow map's depth framebuffer is not supported";
    return false;
  }
  sink_.renderer = this;
  if (!trailShader_.Build(kTrailVertex, kTrailFragment, error)) return false;
  trailViewProjection_ = trailShader_.Uniform("uViewProjection");
  glGenVertexArrays(1, &trailVao_);
  trailBuffer_.Create();
  return true;
}

void SceneRenderer::Collect(engine::World& world) {
  for (auto& b : buckets_) b.clear();
  grounds_.clear();
  ground_.reset();
  camera_ = nullptr;
  video_ = nullptr;
  dt_ = engine::Time::deltaTime() + skipped_;
  skipped_ = 0;
  effects_ = &world.effects();
  particles_.Advance(dt_);
  trails_.Advance(dt_);
  ForEachActiveRoot(world, [this](engine::GameObject& go) { Visit(go, nullptr); });
}

void SceneRenderer::SkipFrame() { skipped_ += engine::Time::deltaTime(); }

void SceneRenderer::Visit(engine::GameObject& go, const engine::Mat4* correction) {
  static const engine::Tag kMainCamera("MainCamera");
  engine::MeshRenderer* mesh = nullptr;
  engine::Animator* animator = nullptr;
  engine::ParticleSystem* particles = nullptr;
  engine::TrailRenderer* trail = nullptr;
  engine::Camera* camera = nullptr;
  engine::VideoPlayer* video = nullptr;
  const engine::Look* look = nullptr;
  for (const auto& c : go.components()) {
    if (!c->enabled()) continue;
    switch (kinds_.Of(*c)) {
      case ComponentKind::MeshRenderer: mesh = static_cast<engine::MeshRenderer*>(c.get()); break;
      case ComponentKind::Animator: animator = static_cast<engine::Animator*>(c.get()); break;
      case ComponentKind::ParticleSystem: particles = static_cast<engine::ParticleSystem*>(c.get()); break;
      case ComponentKind::TrailRenderer: trail = static_cast<engine::TrailRenderer*>(c.get()); break;
      case ComponentKind::Look: look = static_cast<const engine::Look*>(c.get()); break;
      case ComponentKind::Camera:
        if (!camera) camera = static_cast<engine::Camera*>(c.get());
        break;
      case ComponentKind::VideoPlayer:
        if (!video && static_cast<engine::VideoPlayer*>(c.get())->isPlaying())
          video = static_cast<engine::VideoPlayer*>(c.get());
        break;
      default: break;
    }
  }
  if (look && look->Replaced()) return;
  if (camera && !camera_ && go.CompareTag(kMainCamera)) camera_ = camera;
  if (video && !video_) video_ = video;
  const engine::Mat4& world = go.transform().localToWorld();
  engine::Mat4 moved, pinned;
  if (look && look->pinned && go.transform().parent()) {
    // Drawn at rest in its parent, wherever its transform has gone.
    pinned = go.transform().parent()->localToWorld() * glm::inverse(world);
    if (correction) pinned = *correction * pinned;
    correction = &pinned;
  }
  if (animator) {
    AnimatorMotion::Advance(*animator, dt_);
    if (AnimatorMotion::IsMoving(*animator)) {
      // The motion is local to the animated object and carries its whole subtree with it.
      moved = world * AnimatorMotion::Current(*animator) * glm::inverse(world);
      if (correction) moved = *correction * moved;
      correction = &moved;
    }
  }
  engine::Mat4 squashed;
  if (const engine::Effects::Squash* s = effects_->squashes().empty() ? nullptr : effects_->SquashOf(go)) {
    squashed = world * SquashScale(*s) * glm::inverse(world);
    if (correction) squashed = *correction * squashed;
    correction = &squashed;
  }
  if (mesh || particles || trail) {
    const engine::Mat4 model = correction ? *correction * world : world;
    if (mesh) {
      // A boosted belt reads warmer and carries speed lines along its top.
      const engine::Color color = mesh->boosted ? BoostedColor(mesh->color) : mesh->color;
      ModelLooks::Append(look ? *look : ModelLooks::Plain(), *mesh, color, model, sink_);
      if (mesh->boosted) {
        const bool mirrored = glm::determinant(glm::mat3(model)) < 0;
        AddSpeedLines(model, Bucket(ShapeMeshes::Of(engine::MeshRenderer::Shape::Box), false, mirrored));
      }
    }
    const engine::Vec3 position(model[3]);
    if (particles) particles_.Observe(*particles, position);
    if (trail && trail->time > 0)
      trails_.Observe(*trail, position, kTrailWidthPerScale * LargestAxis(go.transform().lossyScale()));
  }
  for (engine::Transform* child : go.transform().children())
    if (child->gameObject().activeInHierarchy() && !child->gameObject().destroying())
      Visit(child->gameObject(), correction);
}

void SceneRenderer::BucketSink::Add(MeshShape shape, const MeshInstance& part) {
  if (part.surface == static_cast<float>(Surface::Ground) && shape == MeshShape::Cube && part.color.a >= 0.999f) {
    renderer->grounds_.push_back(part);
    return;
  }
  const bool mirrored = glm::determinant(glm::mat3(part.model)) < 0;
  renderer->Bucket(shape, part.color.a < 0.999f, mirrored).push_back(part);
}

void SceneRenderer::Draw(int width, int height, const std::function<void()>& afterClear) {
  stats_ = {};
  glViewport(0, 0, width, height);
  engine::Color bg = camera_ ? camera_->background : engine::Color{0.12f, 0.12f, 0.14f, 1};
  if (ground_) {
    // The ground as the sun and the sky light a floor facing up.
    const engine::Vec3 light = Lighting::kSky + Lighting::kSun * Lighting::TowardSun().y;
    bg = {std::min(ground_->r * light.x, 1.0f), std::min(ground_->g * light.y, 1.0f),
          std::min(ground_->b * light.z, 1.0f), 1};
  }
  glClearColor(bg.r, bg.g, bg.b, 1);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (afterClear) afterClear();
  const CameraView view = CameraView::Of(camera_, width, height);
  Simplify(view, height);
  DrawMeshes(view);
  DrawTrails(view);
}

void SceneRenderer::Warm(int width, int height) {
  MeshInstance part;
  part.color = {0.5f, 0.5f, 0.5f, 1};
  Bucket(MeshShape::Box, false, false).push_back(part);
  part.model = glm::scale(engine::Mat4(1.0f), engine::Vec3(-1, 1, 1));
  Bucket(MeshShape::Box, false, true).push_back(part);
  part.model = engine::Mat4(1.0f);
  part.color.a = 0.5f;
  Bucket(MeshShape::Box, true, false).push_back(part);
  part.color.a = 1;
  part.surface = static_cast<float>(Surface::Ground);
  grounds_.push_back(part);
  Draw(width, height);
  for (auto& b : buckets_) b.clear();
  grounds_.clear();
  // And a trail's ribbon, with nothing of it on the screen.
  trailVertices_.assign(4, TrailVertex{});
  trailFirsts_.assign(1, 0);
  trailCounts_.assign(1, 4);
  DrawRibbons(CameraView::Of(nullptr, width, height));
  trailCounts_.clear();
}

void SceneRenderer::Simplify(const CameraView& view, int height) {
  for (int s = 0; s < ShapeMeshes::kShapeCount; ++s) {
    const auto shape = static_cast<MeshShape>(s);
    const MeshShape simpler = ShapeMeshes::Simpler(shape);
    if (simpler == shape) continue;
    for (bool transparent : {false, true})
      for (bool mirrored : {false, true}) {
        std::vector<MeshInstance>& from = Bucket(shape, transparent, mirrored);
        std::vector<MeshInstance>& to = Bucket(simpler, transparent, mirrored);
        std::erase_if(from, [&](const MeshInstance& m) {
          const float pixels = static_cast<float>(height) / view.WorldHeightAt(engine::Vec3(m.model[3]));
          const bool small = shape == MeshShape::Box
                                 ? m.bevel * pixels < kSmallestBevelPixels
                                 : LargestAxis(engine::Vec3(glm::length(engine::Vec3(m.model[0])),
                                                            glm::length(engine::Vec3(m.model[1])),
                                                            glm::length(engine::Vec3(m.model[2])))) *
                                           pixels <=
                                       kSmallestRoundPixels;
          if (small) to.push_back(m);
          return small;
        });
      }
  }
}

void SceneRenderer::DrawMeshes(const CameraView& view) {
  auto& particleBucket = Bucket(MeshShape::Cube, false, false);
  const size_t ownBoxes = particleBucket.size();
  particles_.AppendParticles(view, particleBucket);
  stats_.particles = static_cast<int>(particleBucket.size() - ownBoxes);
  // Buckets back to back: bucket k starts where the ones before it end.
  BucketStarts firsts{};
  staging_.clear();
  for (size_t k = 0; k < buckets_.size(); ++k) {
    firsts[k] = staging_.size();
    staging_.insert(staging_.end(), buckets_[k].begin(), buckets_[k].end());
  }
  firsts[kBuckets] = staging_.size();
  particleBucket.resize(ownBoxes);  // a second Draw of the same collection starts the same way
  const size_t groundFirst = staging_.size();
  staging_.insert(staging_.end(), grounds_.begin(), grounds_.end());
  for (int s = 0; s < ShapeMeshes::kShapeCount; ++s)
    for (bool mirrored : {false, true}) {
      const size_t k = BucketIndex(s, false, mirrored);
      SmallFirst(staging_.begin() + static_cast<std::ptrdiff_t>(firsts[k]),
                 staging_.begin() + static_cast<std::ptrdiff_t>(BucketEnd(firsts, k)));
    }
  stats_.meshes = static_cast<int>(staging_.size()) - stats_.particles;
  meshes_.Upload(staging_);
  const engine::Mat4 light = DrawShadows(view, firsts);
  meshes_.BeginLit(view, light, shadows_.texture());
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDisable(GL_BLEND);
  // Opaque shapes first. See-through ones go after them in two steps: their depth, then their
  // colour where they are nearest, so that each shows one surface and none is blended twice.
  DrawBuckets(firsts, false);
  // The ground last of the opaque things: behind everything, flat and shadowed nowhere (the
  // line stands on its own floor), so it has a program of its own that costs little per pixel.
  if (!grounds_.empty()) {
    meshes_.BeginGround(view);
    stats_.triangles += meshes_.Draw(MeshShape::Cube, groundFirst, grounds_.size(), false);
    ++stats_.drawCalls;
    meshes_.BeginLit(view, light, shadows_.texture());
  }
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  DrawBuckets(firsts, true);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  glDepthFunc(GL_LEQUAL);
  DrawBuckets(firsts, true);
  glDisable(GL_BLEND);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
}

engine::Mat4 SceneRenderer::DrawShadows(const CameraView& view, const BucketStarts& firsts) {
  // The casters' bounds.
  engine::Vec3 lo(1e30f), hi(-1e30f);
  for (int s = 0; s < ShapeMeshes::kShapeCount; ++s)
    for (bool mirrored : {false, true}) {
      const size_t k = BucketIndex(s, false, mirrored);
      for (size_t i = firsts[k]; i < BucketEnd(firsts, k); ++i) {
        const MeshInstance& m = staging_[i];
        if (!CastsShadow(m)) continue;
        const engine::Vec3 centre(m.model[3]);
        const engine::Vec3 reach = 0.5f * (glm::abs(engine::Vec3(m.model[0])) + glm::abs(engine::Vec3(m.model[1])) +
                                           glm::abs(engine::Vec3(m.model[2])));
        lo = glm::min(lo, centre - reach);
        hi = glm::max(hi, centre + reach);
      }
    }
  if (lo.x > hi.x) {
    // Nothing casts: an empty map, so that no shadow of an earlier frame stays behind.
    shadows_.Begin();
    shadows_.End();
    return engine::Mat4(1.0f);
  }
  // Only the casters go into the map, grouped by shape as the buckets are (a mirrored one
  // casts from its far faces, which makes no difference to an outline).
  casters_.clear();
  std::array<size_t, ShapeMeshes::kShapeCount + 1> starts{};
  for (int s = 0; s < ShapeMeshes::kShapeCount; ++s) {
    starts[static_cast<size_t>(s)] = casters_.size();
    for (bool mirrored : {false, true}) {
      const size_t k = BucketIndex(s, false, mirrored);
      for (size_t i = firsts[k]; i < BucketEnd(firsts, k); ++i)
        if (CastsShadow(staging_[i])) casters_.push_back(staging_[i]);
    }
  }
  starts.back() = casters_.size();
  const engine::Mat4 light = ShadowMap::Fit(lo, hi, view);
  shadows_.Begin();
  meshes_.BeginDepth(light, casters_);
  for (size_t s = 0; s + 1 < starts.size(); ++s) {
    const size_t count = starts[s + 1] - starts[s];
    if (count == 0) continue;
    stats_.triangles += meshes_.Draw(static_cast<MeshShape>(s), starts[s], count, false);
    ++stats_.drawCalls;
  }
  shadows_.End();
  return light;
}

void SceneRenderer::DrawBuckets(const BucketStarts& firsts, bool transparent) {
  // Boxes last among the opaque shapes: floors and the ground are boxes.
  for (int i = 0; i < ShapeMeshes::kShapeCount; ++i)
    for (bool mirrored : {false, true}) {
      const int s = transparent ? i : ShapeMeshes::kShapeCount - 1 - i;
      const size_t k = BucketIndex(s, transparent, mirrored);
      const size_t count = BucketEnd(firsts, k) - firsts[k];
      if (count == 0) continue;
      stats_.triangles += meshes_.Draw(static_cast<MeshShape>(s), firsts[k], count, mirrored);
      ++stats_.drawCalls;
    }
}

void SceneRenderer::DrawTrails(const CameraView& view) {
  trailVertices_.clear();
  trailFirsts_.clear();
  trailCounts_.clear();
  trails_.AppendRibbons(view, trailVertices_, trailFirsts_, trailCounts_);
  stats_.trails = static_cast<int>(trailCounts_.size());
  DrawRibbons(view);
}

void SceneRenderer::DrawRibbons(const CameraView& view) {
  if (trailCounts_.empty()) return;
  trailShader_.Use();
  trailShader_.Set(trailViewProjection_, view.viewProjection());
  glBindVertexArray(trailVao_);
  trailBuffer_.Upload(trailVertices_.data(), trailVertices_.size() * sizeof(TrailVertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(TrailVertex), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(TrailVertex),
                        reinterpret_cast<void*>(offsetof(TrailVertex, r)));
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  glMultiDrawArrays(GL_TRIANGLE_STRIP, trailFirsts_.data(), trailCounts_.data(),
                    static_cast<GLsizei>(trailCounts_.size()));
  ++stats_.drawCalls;
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
}

}  // namespace desktop

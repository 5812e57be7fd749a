// Draws the 3D side of a world: every MeshRenderer on an active object, dressed as the model it
// stands for and moved by its animator's motion, the particle bursts and the trails, seen through
// the main camera and lit by the sun with soft shadows. Collect walks the scene and advances the
// effects (no GL); Draw turns what was collected into GL calls.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/ComponentKinds.h"
#include "platform/desktop/MeshLibrary.h"
#include "platform/desktop/ModelLooks.h"
#include "platform/desktop/ParticleBursts.h"
#include "platform/desktop/ShaderProgram.h"
#include "platform/desktop/ShadowMap.h"
#include "platform/desktop/StreamBuffer.h"
#include "platform/desktop/TrailTracker.h"
#include "platform/engine/Math.h"

namespace engine {
class Camera;
class Effects;
class GameObject;
class VideoPlayer;
class World;
}  // namespace engine

namespace desktop {

class SceneRenderer {
 public:
  SceneRenderer() = default;
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // GL objects; false with the reason on failure.
  bool Create(std::string* error);
  // Walks the world once for this frame: advances animator motions, particle bursts and trails
  // by the frame's game time and gathers what to draw. Call it exactly once per drawn frame, or
  // SkipFrame instead for a frame that is not drawn.
  void Collect(engine::World& world);
  // A frame stepped but not drawn: nothing is walked, and its game time moves the effects on at
  // the next Collect. Plays and trail points between two drawn frames are seen as of the later.
  void SkipFrame();
  // Draws the last collection on a width x height screen (depth and colour are cleared first,
  // then afterClear may mark in the depth buffer what the scene need not shade).
  void Draw(int width, int height, const std::function<void()>& afterClear = {});
  // Draws a made-up collection once on the bound target, a shape of each kind (opaque, mirrored,
  // see-through, the ground, with its shadow): a software driver compiles what a drawing state
  // needs on its first draw, which would otherwise fall on the first frame shown.
  void Warm(int width, int height);

  // A box's bevel narrower than this many pixels is not drawn; nor are the many sides of a
  // round shape this many pixels across or less.
  static constexpr float kSmallestBevelPixels = 3.0f, kSmallestRoundPixels = 28;

  // The camera the last collection found (tagged "MainCamera"), or nullptr.
  const engine::Camera* camera() const { return camera_; }
  // The first clip playing in the last collection (the boot splash), or nullptr.
  const engine::VideoPlayer* playingVideo() const { return video_; }
  struct Stats {
    int meshes = 0, particles = 0, trails = 0, drawCalls = 0, triangles = 0;
  };
  const Stats& stats() const { return stats_; }

 private:
  void Visit(engine::GameObject& go, const engine::Mat4* correction);
  static constexpr size_t kBuckets = ShapeMeshes::kShapeCount * 4;  // per shape: opaque or not, mirrored or not
  static size_t BucketIndex(int shape, bool transparent, bool mirrored) {
    return static_cast<size_t>(shape * 4 + (transparent ? 2 : 0) + (mirrored ? 1 : 0));
  }
  std::vector<MeshInstance>& Bucket(MeshShape shape, bool transparent, bool mirrored) {
    return buckets_[BucketIndex(static_cast<int>(shape), transparent, mirrored)];
  }
  // Sorts the parts of the looks into the buckets.
  struct BucketSink : PartSink {
    SceneRenderer* renderer = nullptr;
    void Add(MeshShape shape, const MeshInstance& part) override;
    void Ground(engine::Color color) override { renderer->ground_ = color; }
  };
  using BucketStarts = std::array<size_t, kBuckets + 1>;  // and where the last one ends
  void DrawMeshes(const CameraView& view);
  // Moves what is small on the screen to its shape's simpler stand-in.
  void Simplify(const CameraView& view, int height);
  void DrawBuckets(const BucketStarts& firsts, bool transparent);
  // The sun's view of the opaque casters, drawn into the shadow map.
  engine::Mat4 DrawShadows(const CameraView& view, const BucketStarts& firsts);
  static size_t BucketEnd(const BucketStarts& firsts, size_t k) { return firsts[k + 1]; }
  void DrawTrails(const CameraView& view);
  void DrawRibbons(const CameraView& view);  // the trail vertices gathered

  ComponentKinds kinds_;
  std::array<std::vector<MeshInstance>, kBuckets> buckets_;
  std::vector<MeshInstance> staging_;  // the buckets back to back, as uploaded
  std::vector<MeshInstance> casters_;  // what the shadow map is drawn from, by shape
  std::vector<MeshInstance> grounds_;  // the hall's ground: cubes that no shadow falls on
  MeshLibrary meshes_;
  ShadowMap shadows_;
  BucketSink sink_;
  ParticleBursts particles_;
  TrailTracker trails_;
  std::vector<TrailVertex> trailVertices_;
  std::vector<int> trailFirsts_, trailCounts_;
  ShaderProgram trailShader_;
  int trailViewProjection_ = -1;
  unsigned trailVao_ = 0;
  StreamBuffer trailBuffer_;
  std::optional<engine::Color> ground_;  // the hall's ground, when the scene has one
  const engine::Camera* camera_ = nullptr;
  const engine::VideoPlayer* video_ = nullptr;
  float dt_ = 0;
  float skipped_ = 0;                         // game time of the frames skipped since the last collection
  const engine::Effects* effects_ = nullptr;  // the collected world's, for squashed objects
  Stats stats_;
};

}  // namespace desktop

// Remembers where objects with a TrailRenderer have been for the trail's time and turns that
// path into a ribbon facing the camera that narrows and fades towards its tail.
#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace engine {
class TrailRenderer;
}

namespace desktop {

class CameraView;

struct TrailVertex {
  float x, y, z;
  float r, g, b, a;
};

class TrailTracker {
 public:
  static constexpr int kPoints = 24;  // samples kept over a trail's time

  // A trail drawn this frame whose object is at position, width world units wide.
  void Observe(engine::TrailRenderer& trail, engine::Vec3 position, float width);
  // Ages every sample by dt seconds and drops what is older than its trail's time.
  void Advance(float dt);
  // Appends a triangle strip per trail seen this frame: its first vertex and vertex count.
  void AppendRibbons(const CameraView& view, std::vector<TrailVertex>& vertices, std::vector<int>& firsts,
                     std::vector<int>& counts) const;
  size_t trackedTrails() const { return tracks_.size(); }

 private:
  struct Sample {
    engine::Vec3 position{0};
    float age = 0;
  };
  struct Track {
    engine::Ref<engine::TrailRenderer> trail;
    std::array<Sample, kPoints> samples{};  // samples[head] is the newest
    int head = 0, count = 0;
    float sinceSample = 0;
    float width = 0, time = 0;
    engine::Color color;
    uint64_t seenFrame = 0;
  };
  void Add(Track& t, engine::Vec3 position);

  std::unordered_map<const engine::TrailRenderer*, Track> tracks_;
  uint64_t frame_ = 1;
};

}  // namespace desktop

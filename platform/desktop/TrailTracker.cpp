// Trail sampling, ageing and ribbon building.
#include "platform/desktop/TrailTracker.h"

#include <algorithm>

#include "platform/desktop/CameraView.h"
#include "platform/engine/Render.h"

namespace desktop {

void TrailTracker::Observe(engine::TrailRenderer& trail, engine::Vec3 position, float width) {
  auto [it, added] = tracks_.try_emplace(&trail);
  Track& t = it->second;
  if (added || t.trail.get() != &trail || t.seenFrame + 1 < frame_) {
    // New, or back after a pause: a trail never bridges a gap in its object's life.
    t = Track{};
    t.trail.Reset(&trail);
    Add(t, position);  // where the trail starts; the next sample follows the object
  }
  t.seenFrame = frame_;
  t.width = width;
  t.time = trail.time;
  t.color = trail.color;
  // The newest sample follows the object; a new one is kept every time / kPoints seconds.
  if (t.count < 2 || t.sinceSample >= t.time / (kPoints - 1)) {
    Add(t, position);
  } else {
    t.samples[static_cast<size_t>(t.head)].position = position;
  }
}

void TrailTracker::Add(Track& t, engine::Vec3 position) {
  t.head = (t.head + 1) % kPoints;
  t.samples[static_cast<size_t>(t.head)] = {position, 0};
  t.count = std::min(t.count + 1, kPoints);
  t.sinceSample = 0;
}

void TrailTracker::Advance(float dt) {
  ++frame_;
  for (auto it = tracks_.begin(); it != tracks_.end();) {
    Track& t = it->second;
    if (!t.trail.get() || t.seenFrame + 1 < frame_) {
      it = tracks_.erase(it);
      continue;
    }
    t.sinceSample += dt;
    for (int i = 0; i < t.count; ++i) t.samples[static_cast<size_t>((t.head - i + kPoints) % kPoints)].age += dt;
    // The newest sample is the object itself and always stays.
    while (t.count > 1 && t.samples[static_cast<size_t>((t.head - t.count + 1 + kPoints) % kPoints)].age > t.time)
      --t.count;
    ++it;
  }
}

void TrailTracker::AppendRibbons(const CameraView& view, std::vector<TrailVertex>& vertices, std::vector<int>& firsts,
                                 std::vector<int>& counts) const {
  for (const auto& [key, t] : tracks_) {
    if (t.seenFrame != frame_ || t.count < 2 || t.time <= 0) continue;
    firsts.push_back(static_cast<int>(vertices.size()));
    for (int i = 0; i < t.count; ++i) {
      const engine::Vec3 p = t.samples[static_cast<size_t>((t.head - i + kPoints) % kPoints)].position;
      const int j = i == 0 ? 1 : i;  // the segment this sample belongs to
      const engine::Vec3 a = t.samples[static_cast<size_t>((t.head - j + 1 + kPoints) % kPoints)].position;
      const engine::Vec3 b = t.samples[static_cast<size_t>((t.head - j + kPoints) % kPoints)].position;
      const engine::Vec3 toEye = view.orthographic() ? -view.forward() : view.eye() - p;
      engine::Vec3 side = glm::cross(a - b, toEye);
      const float len = glm::length(side);
      side = len > 1e-6f ? side / len : engine::Vec3(0);
      const float age = t.samples[static_cast<size_t>((t.head - i + kPoints) % kPoints)].age;
      const float life = std::clamp(1 - age / t.time, 0.0f, 1.0f);
      const engine::Vec3 half = side * (0.5f * t.width * life);
      const engine::Color c{t.color.r, t.color.g, t.color.b, t.color.a * life};
      for (const engine::Vec3& q : {p + half, p - half}) vertices.push_back({q.x, q.y, q.z, c.r, c.g, c.b, c.a});
    }
    counts.push_back(static_cast<int>(vertices.size()) - firsts.back());
  }
}

}  // namespace desktop

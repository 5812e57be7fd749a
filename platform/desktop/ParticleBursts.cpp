// Burst detection and the motion of the particles: thrown up and outwards, falling, shrinking.
#include "platform/desktop/ParticleBursts.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/desktop/CameraView.h"
#include "platform/engine/Render.h"

namespace desktop {
namespace {

constexpr int kSweepEveryFrames = 120;

// A well-mixed 32-bit hash turned into a number in [0, 1).
float Random01(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return static_cast<float>(x >> 8) / 16777216.0f;
}

}  // namespace

void ParticleBursts::Observe(engine::ParticleSystem& system, engine::Vec3 position) {
  auto [it, added] = seen_.try_emplace(&system);
  Seen& s = it->second;
  // A new system, or a new one at the address of one that is gone: it starts from its own count,
  // and a count above zero means it played on the frame it appeared.
  const bool fresh = added || s.system.get() != &system;
  if (fresh) {
    s.system.Reset(&system);
    s.playCount = 0;
  }
  if (system.playCount > s.playCount) Start(position, system.color);
  s.playCount = system.playCount;
}

void ParticleBursts::Start(engine::Vec3 origin, engine::Color color) {
  Burst& b = bursts_[next_];
  next_ = (next_ + 1) % bursts_.size();
  b = {origin, color, 0, ++serial_ * 2654435761U};
}

void ParticleBursts::Advance(float dt) {
  for (Burst& b : bursts_)
    if (b.age < kLifetime) b.age += dt;
  if (--framesToSweep_ > 0) return;
  framesToSweep_ = kSweepEveryFrames;
  std::erase_if(seen_, [](const auto& entry) { return !entry.second.system.get(); });
}

void ParticleBursts::AppendParticles(const CameraView& view, std::vector<MeshInstance>& out) const {
  for (const Burst& b : bursts_) {
    if (b.age >= kLifetime) continue;
    const float h = view.WorldHeightAt(b.origin), t = b.age, fade = 1 - t / kLifetime;
    for (int i = 0; i < kParticlesPerBurst; ++i) {
      const uint32_t key = b.seed + static_cast<uint32_t>(i) * 7919U;
      const float around = 6.2831853f * Random01(key), up = 0.55f + 0.45f * Random01(key + 1);
      const float speed = h * 0.28f * (0.6f + 0.4f * Random01(key + 2));
      const float side = std::sqrt(1 - up * up);
      const engine::Vec3 velocity = speed * engine::Vec3(side * std::cos(around), up, side * std::sin(around));
      const engine::Vec3 p = b.origin + velocity * t + engine::Vec3(0, -0.5f * h * 0.9f * t * t, 0);
      // Sparks, not blocks: a few screen pixels each, well under a worker's head.
      const float size = h * 0.0065f * (0.7f + 0.6f * Random01(key + 3)) * fade;
      const engine::Vec3 axis = glm::normalize(engine::Vec3(Random01(key + 4), Random01(key + 5), 0.5f));
      MeshInstance m;
      m.model = glm::scale(glm::rotate(glm::translate(engine::Mat4(1.0f), p), t * 9.0f, axis), engine::Vec3(size));
      // Lit toward white and glowing, so each catches the eye as a glint of its colour.
      const float white = 0.35f * Random01(key + 6);
      auto lift = [white](float c) { return c + (1 - c) * white; };
      m.color = {lift(b.color.r), lift(b.color.g), lift(b.color.b), 1};
      m.glow = 1.0f;
      out.push_back(m);
    }
  }
}

int ParticleBursts::runningBursts() const {
  int n = 0;
  for (const Burst& b : bursts_) n += b.age < kLifetime ? 1 : 0;
  return n;
}

}  // namespace desktop

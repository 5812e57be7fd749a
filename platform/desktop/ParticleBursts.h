// Shows each ParticleSystem::Play as a short burst of small coloured cubes. Plays are noticed by
// the system's play count growing between frames; the particles follow from the burst's seed and
// age, so nothing per particle is stored.
#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/desktop/MeshLibrary.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace engine {
class ParticleSystem;
}

namespace desktop {

class CameraView;

class ParticleBursts {
 public:
  static constexpr int kParticlesPerBurst = 14;
  static constexpr float kLifetime = 0.8f;  // seconds of game time

  // A system drawn this frame at a world position: a play since the last look starts a burst.
  void Observe(engine::ParticleSystem& system, engine::Vec3 position);
  // Ages the bursts by dt seconds and now and then forgets systems that are gone.
  void Advance(float dt);
  // Appends the particles of every running burst, sized for the view.
  void AppendParticles(const CameraView& view, std::vector<MeshInstance>& out) const;
  int runningBursts() const;

 private:
  struct Seen {
    engine::Ref<engine::ParticleSystem> system;
    int playCount = 0;
  };
  struct Burst {
    engine::Vec3 origin{0};
    engine::Color color;
    float age = kLifetime;  // running while below kLifetime
    uint32_t seed = 0;
  };
  void Start(engine::Vec3 origin, engine::Color color);

  std::unordered_map<const engine::ParticleSystem*, Seen> seen_;
  std::array<Burst, 48> bursts_{};  // a ring: the oldest burst gives way when all are running
  size_t next_ = 0;
  uint32_t serial_ = 0;
  int framesToSweep_ = 0;
};

}  // namespace desktop

// Feeds the sound service once a frame (services::Audio::Update), on a persistent object of the
// run's world, so that a device never runs dry between the sounds the game raises.
#pragma once

#include "platform/engine/Component.h"

namespace engine {
class World;
}

namespace audio {

class AudioPump : public engine::ComponentOf<AudioPump> {
 public:
  static AudioPump& Create(engine::World& world);
  void Update() override;
};

}  // namespace audio

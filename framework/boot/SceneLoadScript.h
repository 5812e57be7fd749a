// Scene 1 without a choice: goes straight on to the game scene when it starts.
#pragma once

#include "platform/engine/Component.h"

namespace Velmora {

class SceneLoadScript : public engine::ComponentOf<SceneLoadScript> {
 public:
  // Loads "MainScene", replacing the current scene.
  void Start() override;
};

}  // namespace Velmora

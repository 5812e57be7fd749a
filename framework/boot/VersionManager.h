// Scene 1 as a chooser: its two buttons pick the game scene or the alternate one.
#pragma once

#include "platform/engine/Component.h"

namespace Velmora {

class VersionManager : public engine::ComponentOf<VersionManager> {
 public:
  // Loads "MainScene", replacing the current scene.
  void Version1();
  // Loads "AlterScene", replacing the current scene.
  void Version2();
};

}  // namespace Velmora

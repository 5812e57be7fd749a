// The chooser's two ways on, bound to its buttons when scene 1 is built: the game scene and the
// alternate scene.
#include "framework/boot/VersionManager.h"

#include "platform/engine/World.h"

namespace Velmora {

void VersionManager::Version1() { engine::World::Current().scenes().LoadScene("MainScene"); }

void VersionManager::Version2() { engine::World::Current().scenes().LoadScene("AlterScene"); }

}  // namespace Velmora

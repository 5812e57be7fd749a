// Scene 1's straight way on to the game scene: nothing to choose, the load happens as soon as
// the scene starts.
#include "framework/boot/SceneLoadScript.h"

#include "platform/engine/World.h"

namespace Velmora {

void SceneLoadScript::Start() { engine::World::Current().scenes().LoadScene("MainScene"); }

}  // namespace Velmora

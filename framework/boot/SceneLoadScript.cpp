#include "framework/boot/SceneLoadScript.h"

#include "platform/engine/World.h"

namespace Velmora {

void SceneLoadScript::Start() { engine::World::Current().scenes().LoadScene("MainScene"); }

}  // namespace Velmora

// The boot scene (build index 0: splash clip, remote-config start, the persistent framework
// objects) and scene 1 (straight on to "MainScene", or a chooser between the two game scenes).
#pragma once

namespace engine {
class SceneManager;
}

namespace Velmora::GameOps {

// Registers "BootScene" at build index 0 and "VersionScene" at build index 1. waitForFetch: the
// boot also waits for the remote-config fetch (a clock faster than real time; see
// VelmoraInitializationManager::waitForFetch).
void RegisterBootScenes(engine::SceneManager& scenes, bool waitForFetch = false);

}  // namespace Velmora::GameOps

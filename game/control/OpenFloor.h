// The floor the player is playing now, as a snapshot: the alternate floor where the scene runs
// one, else the game controller's current factory.
#pragma once

#include <optional>

#include "game/factory/FloorSnapshot.h"

// nullopt while no floor is open (the boot scenes, the frame a scene loads in).
std::optional<FloorSnapshot> OpenFloorSnapshot();

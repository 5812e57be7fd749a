// What the framework keeps for a run (the settings assets, the built factory templates, the groups
// loaded) lives in the running world and goes with it; this drops it while the world lives on.
#pragma once

namespace Velmora {

// Back to a new world's start in the current world: no settings asset held, no template built, no
// variable group loaded. Installed services are the caller's: each run installs its own.
void ResetProcessState();

}  // namespace Velmora

// What the framework keeps for the life of the process (the settings assets, the built factory
// templates, the groups loaded in this run), and how a new run in the same process drops it.
#pragma once

namespace Velmora {

// Back to a new process: no settings asset held, no template built, no variable group loaded.
// Installed services are the caller's: each run installs its own.
void ResetProcessState();

}  // namespace Velmora

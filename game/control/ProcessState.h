// The game's process-wide values: the statics that outlive a scene reload (the controller's
// instance, the two boost multipliers, the workers' boost and tap flags and the entry machine's
// latches), this run's tally, and the framework's assets and loaded groups beneath them.
#pragma once

// Back to a new process: every value above as a fresh start has it. The simulator calls it
// before each run, the test fixtures before each test and each "restart". Installed services are
// the caller's: each run installs its own.
void ResetProcessState();

// The process-wide values beneath the game: the framework's assets and loaded groups. The game's
// own state (the controller's instance, the boosts and flags, the run tally) lives in the world.
#pragma once

// Back to a new process: every value above as a fresh start has it. The simulator calls it
// before each run, the test fixtures before each test and each "restart". Installed services are
// the caller's: each run installs its own.
void ResetProcessState();

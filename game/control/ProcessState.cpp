#include "game/control/ProcessState.h"

#include "framework/boot/ProcessState.h"

// The game's own state (the running controller, the boosts and worker flags, the run tally) lives
// in the world and goes with it; what is left is the framework's.
void ResetProcessState() { Velmora::ResetProcessState(); }

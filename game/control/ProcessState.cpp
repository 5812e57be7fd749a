#include "game/control/ProcessState.h"

#include "framework/boot/ProcessState.h"
#include "game/line/Tier.h"

// The game's own state (the running controller, the boosts and worker flags, the run tally) lives
// in the world and goes with it; what is left is the framework's, and the tier table, which like
// the settings assets is read from the content again after a reset.
void ResetProcessState() {
  Velmora::ResetProcessState();
  TierTable::Reload();
}

// What the save proves of the factories the player reached, and of the income each brings in while
// another one is open. "LastFactory" and "FactoryValue" alone prove nothing: a factory counts as
// reached when its floor left entries of its own (its counters, its stand count, its own copy of
// the wallet) or its income figure, which the move that unlocks it writes at once.
#pragma once

#include <cstddef>
#include <vector>

class EconomySettings;
class FactoryManager;
class LevelSettings;

namespace saved_reach {

// The floor the level order puts at a place: its template's floor and the economy group it is
// priced by (the group of its own number). Empty when the template cannot be had.
struct PlacedFloor {
  const FactoryManager* floor = nullptr;
  const EconomySettings* group = nullptr;
  int number = -1;  // the template's factory number: its keys and its income figure
};
PlacedFloor FloorAt(LevelSettings& level, int place);

// The furthest place up to claimed whose floor the save proves reached; 0 at least.
int ProvenReach(LevelSettings& level, int claimed);

// Writes the unlocked floor's first proof of being reached, with the move that pays for it.
void MarkReached(LevelSettings& level, int place);

// The saved income figure of each factory number (count of them): 0 for floors not reached, and a
// figure far above what the floor's saved workers earn (a damaged entry) is rebuilt from them. The
// open floor's own figure is taken as saved: it reckons its income afresh as it starts.
std::vector<double> ProvenIncome(LevelSettings& level, int reach, int open, size_t count);

}  // namespace saved_reach

// Telling a worker's tier from its object's tag.
#include "game/line/Tier.h"

Tier TierOfTag(engine::Tag tag) {
  // Tags are interned: made once, comparing them is comparing integers.
  static const std::array<engine::Tag, kTierCount> tags = [] {
    std::array<engine::Tag, kTierCount> t;
    for (Tier tier : kTiers) t[static_cast<size_t>(PayIndex(tier))] = engine::Tag(InfoOf(tier).tag);
    return t;
  }();
  for (Tier tier : kTiers)
    if (tags[static_cast<size_t>(PayIndex(tier))] == tag) return tier;
  return Tier::None;
}

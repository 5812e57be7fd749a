// The six worker tiers in one table: the code a slot saves, the index into the economy's pay
// arrays, the product form a worker lifts a product to, the tag and names of the worker objects,
// their colour and the shape and size of their model. Code that tells tiers apart reads this table
// instead of numbering them itself.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <optional>
#include <string_view>

#include "platform/engine/Math.h"
#include "platform/engine/Render.h"
#include "platform/engine/Tag.h"

// The worker tiers in ascending order; None stands for an empty slot.
enum class Tier { None, Operator, Machine, Laser, Hexa, Press, Termal };

struct TierInfo {
  Tier tier;
  int slotCode;            // a slot's saved `type`: 0 empty, 1..6 the tiers
  int payIndex;            // index into the economy's `payment` and a product's `Payment`; -1 for None
  int productForm;         // the product form a worker of the tier lifts a product to (0: unprocessed)
  const char* tag;         // tag of the tier's worker objects in the templates ("" for None)
  const char* name;        // the tier's own name, as the reports print it
  const char* slotObject;  // the slot's field and the template object holding the tier's worker
  engine::Color color;     // the look of the tier's workers and of the product form they make
  engine::MeshRenderer::Shape shape;  // the model of the tier's workers and of its product form
  float width, height, depth;         // the worker model's size
};

// Row i describes Tier(i). The slot codes are saved progress and the pay indexes index authored
// arrays: neither may ever be renumbered.
inline constexpr std::array<TierInfo, 7> kTierTable{{
    {Tier::None, 0, -1, 0, "", "None", "", {1, 1, 1, 1},
     engine::MeshRenderer::Shape::Box, 0, 0, 0},  // no worker, so no look of its own
    {Tier::Operator, 1, 0, 1, "Operator", "Operator", "Operator", {0.2f, 0.45f, 0.95f, 1},
     engine::MeshRenderer::Shape::Cylinder, 0.6f, 1.2f, 0.6f},
    {Tier::Machine, 2, 1, 2, "Op1", "Machine", "OpMachine", {0.55f, 0.58f, 0.62f, 1},
     engine::MeshRenderer::Shape::Box, 0.9f, 1.0f, 0.9f},
    {Tier::Laser, 3, 2, 3, "Op2", "Laser", "OpLaser", {0.95f, 0.2f, 0.2f, 1},
     engine::MeshRenderer::Shape::Cone, 0.8f, 1.4f, 0.8f},
    {Tier::Hexa, 4, 3, 4, "Op3", "Hexa", "OpHexa", {0.6f, 0.3f, 0.85f, 1},
     engine::MeshRenderer::Shape::Cylinder, 1.0f, 0.8f, 1.0f},
    {Tier::Press, 5, 4, 5, "Op4", "Press", "OpPress", {0.98f, 0.6f, 0.1f, 1},
     engine::MeshRenderer::Shape::Box, 1.1f, 1.3f, 1.0f},
    {Tier::Termal, 6, 5, 6, "Op5", "Termal", "OpTermal", {0.75f, 0.1f, 0.1f, 1},
     engine::MeshRenderer::Shape::Sphere, 1.1f, 1.1f, 1.1f},
}};

inline constexpr int kTierCount = static_cast<int>(kTierTable.size()) - 1;  // worker tiers, None not counted
inline constexpr Tier kTopTier = Tier::Termal;                               // the tier that never merges

// The six worker tiers, Operator first.
inline constexpr std::array<Tier, kTierCount> kTiers = [] {
  std::array<Tier, kTierCount> tiers{};
  for (size_t i = 0; i < tiers.size(); ++i) tiers[i] = kTierTable[i + 1].tier;
  return tiers;
}();

// The table's row of a tier.
constexpr const TierInfo& InfoOf(Tier tier) {
  assert(static_cast<size_t>(tier) < kTierTable.size() && "a Tier made by a cast: convert codes with TierFromSlotCode");
  return kTierTable[static_cast<size_t>(tier)];
}

// The code a slot saves for the tier: 0 for None, 1 Operator .. 6 Termal.
constexpr int SlotCode(Tier tier) { return InfoOf(tier).slotCode; }

// The tier's index into the pay arrays: 0 Operator .. 5 Termal; -1 for None, which earns nothing.
constexpr int PayIndex(Tier tier) { return InfoOf(tier).payIndex; }

// The tier a saved slot code stands for: None for 0, nothing for a code that no tier has.
constexpr std::optional<Tier> TierFromSlotCode(int code) {
  for (const TierInfo& row : kTierTable)
    if (row.slotCode == code) return row.tier;
  return std::nullopt;
}

// The worker tier at a pay index (0 Operator .. 5 Termal), nothing outside.
constexpr std::optional<Tier> TierFromPayIndex(int index) {
  for (Tier tier : kTiers)
    if (PayIndex(tier) == index) return tier;
  return std::nullopt;
}

// Three workers of the tier merge into one of the next tier: every worker tier but the top one.
constexpr bool Merges(Tier tier) { return tier != Tier::None && tier != kTopTier; }

// The tier that three workers of a merging tier become (None for a tier that does not merge).
constexpr Tier NextTier(Tier tier) {
  assert(Merges(tier) && "only a merging tier has a next tier: check Merges(tier) first");
  return Merges(tier) ? kTierTable[static_cast<size_t>(tier) + 1].tier : Tier::None;
}

// The worker tier whose objects carry the tag; None for any other tag.
Tier TierOfTag(engine::Tag tag);

namespace tier_table_checks {
constexpr bool RowsFollowTheEnum() {
  for (size_t i = 0; i < kTierTable.size(); ++i)
    if (kTierTable[i].tier != static_cast<Tier>(i)) return false;
  return true;
}
constexpr bool SlotCodesAreTheSavedOnes() {
  for (size_t i = 0; i < kTierTable.size(); ++i)
    if (kTierTable[i].slotCode != static_cast<int>(i)) return false;
  return true;
}
constexpr bool PayIndexesFollowTheCodes() {
  for (const TierInfo& row : kTierTable)
    if (row.payIndex != row.slotCode - 1) return false;
  return true;
}
constexpr bool FormsFollowTheCodes() {
  for (const TierInfo& row : kTierTable)
    if (row.productForm != row.slotCode) return false;
  return true;
}
constexpr bool TagsAreDistinct() {
  for (Tier a : kTiers) {
    if (std::string_view(InfoOf(a).tag).empty()) return false;
    for (Tier b : kTiers)
      if (a != b && std::string_view(InfoOf(a).tag) == InfoOf(b).tag) return false;
  }
  return true;
}
}  // namespace tier_table_checks

static_assert(tier_table_checks::RowsFollowTheEnum(),
              "kTierTable: row i must describe Tier(i); keep the rows in the order of the enum");
static_assert(tier_table_checks::SlotCodesAreTheSavedOnes(),
              "kTierTable: slot codes are saved progress: None is 0 and the tiers 1..6 in order; a new tier "
              "goes at the end with the next code, never renumber");
static_assert(tier_table_checks::PayIndexesFollowTheCodes(),
              "kTierTable: the economy's payment arrays list Operator first, so payIndex must be slotCode - 1");
static_assert(tier_table_checks::FormsFollowTheCodes(),
              "kTierTable: products carry the unprocessed form 0 and then one form per tier, so productForm "
              "must be the tier's slot code");
static_assert(tier_table_checks::TagsAreDistinct(),
              "kTierTable: every worker tier needs a tag of its own, or a product cannot tell who processed it");
static_assert(kTierTable.back().tier == kTopTier, "kTopTier must be the last row: the top tier is the one that never merges");

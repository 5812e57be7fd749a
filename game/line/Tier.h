// The worker tiers in one table: the code a slot saves, the index into the economy's pay arrays,
// the product form a worker lifts a product to, the tag and names of the worker objects, their
// colour and the shape and size of their model. The rows are content (content/tiers.json): a new
// tier is a new row there and a pay figure in each economy group. Code that tells tiers apart
// reads this table instead of numbering them itself.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Render.h"
#include "platform/engine/SettingsAsset.h"
#include "platform/engine/Tag.h"

// The worker tiers in ascending order; None stands for an empty slot. The six the game started
// with have names here because the rules name them (the merge routines, the first worker); the
// content may list more, Tier(7) and on, up to kMaxTiers.
enum class Tier : int { None, Operator, Machine, Laser, Hexa, Press, Termal };

// The most worker tiers a table may list: fixed-size arrays per tier hold this many. A table with
// more rows keeps its first kMaxTiers and says so in the log.
inline constexpr int kMaxTiers = 12;

struct TierInfo {
  Tier tier = Tier::None;
  int slotCode = 0;                 // a slot's saved `type`: 0 empty, 1.. the tiers in order
  int payIndex = -1;                // index into the economy's `payment` and a product's `Payment`; -1 for None
  int productForm = 0;              // the product form a worker of the tier lifts a product to (0: unprocessed)
  std::string tag;                  // tag of the tier's worker objects in the templates ("" for None)
  std::string name;                 // the tier's own name, as the reports print it
  std::string slotObject;           // the slot's field and the template object holding the tier's worker
  engine::Tag tagId;                // tag, interned once: comparing tags is comparing integers
  engine::Color color{1, 1, 1, 1};  // the look of the tier's workers and of the product form they make
  engine::MeshRenderer::Shape shape = engine::MeshRenderer::Shape::Box;  // the model of workers and form
  float width = 0, height = 0, depth = 0;                                // the worker model's size
};

// The table the game plays: read from the content folder the first time it is asked for.
class TierTable {
 public:
  // The rows of the content's tiers.json: {"tiers": [{"name", "tag", "slotObject", "color": [r, g, b],
  // "shape": "Box"|"Cylinder"|"Cone"|"Sphere", "size": [w, h, d]}, ...]}, Operator first. The slot
  // code, pay index and product form follow from a row's place, so saved codes never move. Bad
  // content gets one log line and the six tiers the game shipped with, so every save still loads.
  static TierTable FromJson(const engine::Json& content);
  static TierTable Shipped();
  // The process's table, loaded from the content folder on first use.
  static const TierTable& Current() {
    if (const TierTable* t = loaded_.current.load(std::memory_order_acquire)) return *t;
    return LoadCurrent();
  }
  // Forgets the loaded table: the next Current() reads the content folder again (a new folder,
  // tests). Tables handed out earlier stay valid.
  static void Reload();

  int count() const { return count_; }
  const TierInfo& Row(Tier tier) const;
  std::span<const Tier> tiers() const { return {tiers_.data(), static_cast<size_t>(count_)}; }
  Tier top() const { return tiers_[static_cast<size_t>(count_ - 1)]; }

 private:
  static const TierTable& LoadCurrent();
  // The process's tables, in one object: like the content folder they are read from, they are the
  // program's, not a run's; every world reads the same table.
  // Every table handed out stays valid: each loaded one keeps the one before it. A list of owners
  // rather than a vector, so that the whole is constant-initialised with every standard library.
  struct Kept {
    std::unique_ptr<const TierTable> table;
    std::unique_ptr<Kept> older;
  };
  struct Loaded {
    std::atomic<const TierTable*> current{nullptr};  // null until loaded, or after Reload
    std::mutex mutex;                                // one load at a time
    std::unique_ptr<Kept> kept;                      // the last loaded, and through it the rest
  };
  static Loaded loaded_;

  // Row 0 is None, row i the tier of slot code i.
  std::array<TierInfo, kMaxTiers + 1> rows_{};
  std::array<Tier, kMaxTiers> tiers_{};
  int count_ = 0;
};

inline constinit TierTable::Loaded TierTable::loaded_;

// The worker tiers of the table played, Operator first.
inline std::span<const Tier> WorkerTiers() { return TierTable::Current().tiers(); }
inline int TierCount() { return TierTable::Current().count(); }
// The tier that never merges: the table's last.
inline Tier TopTier() { return TierTable::Current().top(); }

// The table's row of a tier.
inline const TierInfo& InfoOf(Tier tier) { return TierTable::Current().Row(tier); }

// The code a slot saves for the tier: 0 for None, 1 Operator, 2 Machine and on in table order.
constexpr int SlotCode(Tier tier) { return static_cast<int>(tier); }

// The tier's index into the pay arrays: 0 Operator, 1 Machine and on; -1 for None, which earns nothing.
constexpr int PayIndex(Tier tier) { return static_cast<int>(tier) - 1; }

// The tier a saved slot code stands for: None for 0, nothing for a code that no tier has.
inline std::optional<Tier> TierFromSlotCode(int code) {
  if (code < 0 || code > TierCount()) return std::nullopt;
  return static_cast<Tier>(code);
}

// The worker tier at a pay index (0 Operator, 1 Machine and on), nothing outside.
inline std::optional<Tier> TierFromPayIndex(int index) {
  if (index < 0 || index >= TierCount()) return std::nullopt;
  return static_cast<Tier>(index + 1);
}

// Three workers of the tier merge into one of the next tier: every worker tier but the top one.
inline bool Merges(Tier tier) { return tier != Tier::None && tier != TopTier(); }

// The tier that three workers of a merging tier become (None for a tier that does not merge).
Tier NextTier(Tier tier);

// The worker tier whose objects carry the tag; None for any other tag.
Tier TierOfTag(engine::Tag tag);

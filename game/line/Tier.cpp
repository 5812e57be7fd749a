// The tier table: read from content/tiers.json and checked row by row, the shipped six when the
// content cannot be played, and telling a worker's tier from its object's tag.
#include "game/line/Tier.h"

#include <cassert>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"

namespace {
using Shape = engine::MeshRenderer::Shape;

constexpr const char* kTiersFile = "tiers.json";

// The tiers the game shipped with: what a save made before the table was content holds, and what
// a run plays when the content's table cannot be read.
engine::Json ShippedRows() {
  // Row order matters: the first row gets slot code 1, the sixth slot code 6. Moving a row would
  // make existing saves restore a different worker.
  return engine::Json::parse(R"([
    {"name": "Operator", "tag": "Operator", "slotObject": "Operator", "color": [0.2, 0.45, 0.95],
     "shape": "Cylinder", "size": [0.6, 1.2, 0.6]},
    {"name": "Machine", "tag": "Op1", "slotObject": "OpMachine", "color": [0.55, 0.58, 0.62],
     "shape": "Box", "size": [0.9, 1.0, 0.9]},
    {"name": "Laser", "tag": "Op2", "slotObject": "OpLaser", "color": [0.95, 0.2, 0.2],
     "shape": "Cone", "size": [0.8, 1.4, 0.8]},
    {"name": "Hexa", "tag": "Op3", "slotObject": "OpHexa", "color": [0.6, 0.3, 0.85],
     "shape": "Cylinder", "size": [1.0, 0.8, 1.0]},
    {"name": "Press", "tag": "Op4", "slotObject": "OpPress", "color": [0.98, 0.6, 0.1],
     "shape": "Box", "size": [1.1, 1.3, 1.0]},
    {"name": "Termal", "tag": "Op5", "slotObject": "OpTermal", "color": [0.75, 0.1, 0.1],
     "shape": "Sphere", "size": [1.1, 1.1, 1.1]}
  ])");
}

// The match is exact and case-sensitive. A missing or non-text shape arrives here as an empty
// string and so yields nothing, like an unknown name.
std::optional<Shape> ShapeNamed(const std::string& name) {
  if (name == "Box") return Shape::Box;
  if (name == "Cylinder") return Shape::Cylinder;
  if (name == "Cone") return Shape::Cone;
  if (name == "Sphere") return Shape::Sphere;
  return std::nullopt;
}

// Three numbers from 0 up (a colour takes a fourth, alpha, if given).
bool Numbers(const engine::Json& j, size_t fewest, size_t most, float* out) {
  // The length is checked before anything is written, so `most` must not exceed the room in `out`.
  if (!j.is_array() || j.size() < fewest || j.size() > most) return false;
  for (size_t i = 0; i < j.size(); ++i) {
    // A failure part way leaves the earlier numbers in `out`; callers drop the whole row then.
    if (!j[i].is_number() || j[i].get<double>() < 0) return false;
    out[i] = j[i].get<float>();
  }
  return true;
}

// An absent key and a value of another type both give an empty string, so the caller needs only
// one test for either.
std::string Text(const engine::Json& row, const char* key) {
  const auto it = row.find(key);
  return it != row.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The row's worker tier, or why it cannot be one.
std::optional<TierInfo> RowFrom(const engine::Json& row, int code, std::string& why) {
  // The comma expression fills `why` first and then returns the empty optional; the other refusals
  // below work the same way.
  if (!row.is_object()) return why = "is not an object", std::nullopt;
  TierInfo info;
  info.tier = static_cast<Tier>(code);
  // All numbering follows from the row's place: the third row has code 3, pay index 2 and product
  // form 3, in step with SlotCode and PayIndex.
  info.slotCode = code;
  info.payIndex = code - 1;
  info.productForm = code;
  info.name = Text(row, "name");
  info.tag = Text(row, "tag");
  info.slotObject = Text(row, "slotObject");
  if (info.name.empty() || info.tag.empty() || info.slotObject.empty())
    return why = "needs a name, a tag and a slotObject, each a text", std::nullopt;
  const std::optional<Shape> shape = ShapeNamed(Text(row, "shape"));
  if (!shape) return why = "has no shape of Box, Cylinder, Cone or Sphere", std::nullopt;
  info.shape = *shape;
  // Alpha stays 1 when the row gives only three numbers.
  float colour[4] = {1, 1, 1, 1};
  float size[3] = {};
  // A missing key becomes a null value, which fails the array test in Numbers and is reported like
  // a malformed colour.
  if (!Numbers(row.value("color", engine::Json()), 3, 4, colour)) return why = "needs a color [r, g, b]", std::nullopt;
  if (!Numbers(row.value("size", engine::Json()), 3, 3, size)) return why = "needs a size [w, h, d]", std::nullopt;
  info.color = {colour[0], colour[1], colour[2], colour[3]};
  info.width = size[0], info.height = size[1], info.depth = size[2];
  info.tagId = engine::Tag(info.tag);
  return info;
}

// The table's rows, or why they cannot be played.
std::optional<std::vector<TierInfo>> RowsFrom(const engine::Json& rows, std::string& why) {
  if (!rows.is_array() || rows.empty()) return why = "lists no tiers", std::nullopt;
  std::vector<TierInfo> out;
  std::set<std::string> tags, objects;
  // Rows past kMaxTiers are not looked at, so a fault or a repeated tag there does not reject the
  // table.
  for (size_t i = 0; i < rows.size() && i < static_cast<size_t>(kMaxTiers); ++i) {
    std::string rowWhy;
    std::optional<TierInfo> info = RowFrom(rows[i], static_cast<int>(i) + 1, rowWhy);
    // One bad row rejects the whole table. Skipping it would shift the rows after it: without row
    // 2, the third row would take code 2 while saves hold 3 for it.
    if (!info) return why = "tier " + std::to_string(i + 1) + " " + rowWhy, std::nullopt;
    // A product tells who processed it by the tag, a slot finds its worker by the object's name.
    if (!tags.insert(info->tag).second) return why = "gives the tag " + info->tag + " to two tiers", std::nullopt;
    if (!objects.insert(info->slotObject).second)
      return why = "gives the slot object " + info->slotObject + " to two tiers", std::nullopt;
    out.push_back(std::move(*info));
  }
  return out;
}

TierTable ReadContent() {
  if (!engine::Resources::Exists(kTiersFile)) {
    engine::Log::Error(std::string("Content has no ") + kTiersFile + "; the six shipped worker tiers are played");
    return TierTable::Shipped();
  }
  try {
    // FromJson falls back by itself on unusable rows; the catch is for content errors thrown while
    // the file is read.
    return TierTable::FromJson(engine::Resources::ReadJson(kTiersFile));
  } catch (const engine::ContentError& e) {
    engine::Log::Error(std::string(e.what()) + "; the six shipped worker tiers are played");
    return TierTable::Shipped();
  }
}
}  // namespace

TierTable TierTable::FromJson(const engine::Json& content) {
  std::string why;
  // Content that is no object, or has no "tiers", becomes a null value, which RowsFrom refuses as
  // listing no tiers.
  const engine::Json rows = content.is_object() ? content.value("tiers", engine::Json()) : engine::Json();
  std::optional<std::vector<TierInfo>> read = RowsFrom(rows, why);
  if (!read) {
    engine::Log::Error(std::string(kTiersFile) + " " + why + "; the six shipped worker tiers are played");
    return Shipped();
  }
  // Compares the content's own row count, because `read` has already been cut to kMaxTiers.
  if (rows.size() > static_cast<size_t>(kMaxTiers))
    engine::Log::Warn(std::string(kTiersFile) + " lists " + std::to_string(rows.size()) +
                      " worker tiers, more than the " + std::to_string(kMaxTiers) + " the game holds; the first " +
                      std::to_string(kMaxTiers) + " are played");
  TierTable table;
  table.count_ = static_cast<int>(read->size());
  table.rows_[0].name = "None";
  // The two arrays are offset by one: tiers_ starts at the first worker tier, while rows_ keeps
  // index 0 for None so that a tier's code is its index.
  for (size_t i = 0; i < read->size(); ++i) {
    table.tiers_[i] = (*read)[i].tier;
    table.rows_[i + 1] = std::move((*read)[i]);
  }
  return table;
}

TierTable TierTable::Shipped() {
  std::string why;
  // The built-in rows pass through the same checks and numbering as content rows.
  std::optional<std::vector<TierInfo>> rows = RowsFrom(ShippedRows(), why);
  assert(rows && "the shipped tiers must read as a table");
  TierTable table;
  table.count_ = static_cast<int>(rows->size());
  table.rows_[0].name = "None";
  for (size_t i = 0; i < rows->size(); ++i) {
    table.tiers_[i] = (*rows)[i].tier;
    table.rows_[i + 1] = std::move((*rows)[i]);
  }
  return table;
}

const TierTable& TierTable::LoadCurrent() {
  const std::lock_guard<std::mutex> lock(loaded_.mutex);
  // Looks again under the lock: another thread may have finished loading while this one waited.
  // The mutex already orders the two, so a relaxed load is enough.
  if (const TierTable* t = loaded_.current.load(std::memory_order_relaxed)) return *t;
  auto kept = std::make_unique<Kept>();
  kept->table = std::make_unique<const TierTable>(ReadContent());
  // The previous tables move under the new one before it takes their place; otherwise the
  // assignment below would destroy tables that callers still reference.
  kept->older = std::move(loaded_.kept);
  loaded_.kept = std::move(kept);
  // Published last, with release order, so a thread that sees the pointer through the acquire load
  // in Current() also sees a completely filled table.
  loaded_.current.store(loaded_.kept->table.get(), std::memory_order_release);
  return *loaded_.kept->table;
}

void TierTable::Reload() {
  const std::lock_guard<std::mutex> lock(loaded_.mutex);
  // Only the pointer is cleared. The old table stays owned by `kept`, so references to it survive,
  // and each reload adds one more table to that chain.
  loaded_.current.store(nullptr, std::memory_order_release);
}

// The bound includes count_ because row 0 is None: with six tiers, 0 to 6 are valid and Tier(7)
// falls outside.
const TierInfo& TierTable::Row(Tier tier) const {
  const int i = static_cast<int>(tier);
  assert(i >= 0 && i <= count_ && "a Tier made by a cast: convert codes with TierFromSlotCode");
  // Release builds read the empty row for a tier the table lacks rather than memory past it.
  return rows_[static_cast<size_t>(i >= 0 && i <= count_ ? i : 0)];
}

Tier NextTier(Tier tier) {
  assert(Merges(tier) && "only a merging tier has a next tier: check Merges(tier) first");
  // With the six-row table, Press (5) gives Termal (6) and Termal gives None; with a seventh row,
  // Termal would give Tier(7).
  return Merges(tier) ? static_cast<Tier>(static_cast<int>(tier) + 1) : Tier::None;
}

Tier TierOfTag(engine::Tag tag) {
  // Held once so that the loop and the row lookups use the same table even if Reload runs
  // meanwhile.
  const TierTable& table = TierTable::Current();
  // Tags are unique within a table, so the first match is the only one. None's row is not among
  // tiers().
  for (Tier tier : table.tiers())
    if (table.Row(tier).tagId == tag) return tier;
  return Tier::None;
}

// Makes the factory templates "Levels/<name>" from content/levels/<name>.json: the factory root,
// its economy holder, entry machine, stands with their slots, worker objects, conveyor pieces
// and boxes; also the product templates "Products/<name>" and the money effects "Effects/...".
#pragma once

#include <string>
#include <vector>

#include "game/line/Tier.h"
#include "platform/engine.h"

class FactoryManager;
class OperatorController;
class SlotManager;
class StandManager;

class FactoryTemplateBuilder {
 public:
  // Registers the three resource prefixes; safe to call more than once.
  static void Register();

  FactoryTemplateBuilder(engine::Prefab& prefab, std::string name, const engine::Json& layout);
  // Builds the whole template into the prefab.
  void Build();

  // Geometry every part agrees on (world units; the line runs along -Z from the entry machine).
  static constexpr float kBeltHeight = 0.5f;  // height products travel at
  static constexpr float kSlotSide = 1.6f;    // distance of a worker from the belt's centre line

 private:
  struct StandLayout {
    int slots = 0;
    float z = 0;       // where the stand starts
    float length = 0;  // along -Z
    engine::Vec3 camera{0};
    float cameraSize = 6;
  };

  void ReadLayout();
  FactoryManager& BuildRoot();
  void BuildEconomy(FactoryManager& factory);
  void BuildFloor(FactoryManager& factory);
  void BuildEntry(FactoryManager& factory);
  StandManager& BuildStand(FactoryManager& factory, int index);
  void BuildConveyor(StandManager& stand, const StandLayout& layout);
  void BuildBox(StandManager& stand, const StandLayout& layout);
  void BuildTapArea(FactoryManager& factory);
  SlotManager& BuildSlot(FactoryManager& factory, StandManager& stand, int standIndex, int slotInStand, int slotIndex);
  OperatorController& BuildWorker(SlotManager& slot, Tier tier, bool shown);
  // Marks a worker's model as the worker of the tier at `tierIndex` (its place in the tier
  // table, 0 the Operator), standing on a slot at x = `slotSide` beside the belt.
  static void MarkWorker(engine::GameObject& model, int tierIndex, float slotSide);
  void BuildSpareChildren(SlotManager& slot);
  void PlaceStartingOperator(FactoryManager& factory);

  engine::GameObject& Make(const std::string& name, engine::Transform* parent,
                           engine::Vec3 localPosition = engine::Vec3(0));
  static engine::MeshRenderer& Shape(engine::GameObject& o, engine::MeshRenderer::Shape shape, engine::Color color,
                                     engine::Vec3 scale);
  engine::Color ColorOf(const std::string& key, engine::Color fallback) const;

  engine::Prefab& prefab_;
  std::string name_;
  const engine::Json& layout_;
  int factoryNum_ = 0;
  float slotStep_ = 1.4f;
  std::vector<StandLayout> stands_;
};

// The moving parts of a factory template: belts, the stand conveyor pieces that hand products
// over, the box with its finish trigger, the tap area and the product's own line parts.
#pragma once

#include <vector>

#include "game/line/LineContext.h"
#include "platform/engine.h"

class LinePartsBuilder {
 public:
  // Parts are made in prefab; `beltHeight` is the height products travel at.
  LinePartsBuilder(engine::Prefab& prefab, float beltHeight);

  // A scrolling belt of this length along the parent's -Z, centred at `centre` (local).
  engine::GameObject& Belt(engine::Transform& parent, engine::Vec3 centre, float length, engine::Color color);
  // A stand's conveyor piece, a direct child of the stand's `Stands` transform: tagged "Stand",
  // unscaled (products ride in its space), a trigger over the stand's length, with its belt.
  engine::GameObject& ConveyorPiece(engine::Transform& stands, float standLength, engine::Color beltColor);
  // The box at the end of a stand, `endZ` being where the stand's belt ends (stand space): the
  // "Box" lip that makes products fall, the finish trigger below it and the payout visuals.
  engine::GameObject& Box(engine::Transform& stand, float endZ, engine::Color color);
  // The tap area: a trigger box around the whole floor, so that a press anywhere on it lands here;
  // `vibration` (the level group) switches its vibration.
  engine::GameObject& TapArea(engine::Transform& factory, engine::Vec3 centre, engine::Vec3 size,
                              const VibrationSwitch* vibration);
  // Gives a product template root (tagged, with body, collider and its forms) its controller,
  // trail and turn trigger.
  void ProductParts(engine::GameObject& root, const std::vector<engine::Transform*>& forms, engine::Vec3 restScale);

 private:
  engine::GameObject& Make(const char* name, engine::Transform* parent, engine::Vec3 at = engine::Vec3(0));
  // A shape on its own child, so that the parent keeps a unit scale, drawn as the look's kind.
  engine::GameObject& Look(engine::Transform& parent, engine::Look::Kind kind, engine::MeshRenderer::Shape shape,
                           engine::Color color, engine::Vec3 size, engine::Vec3 at = engine::Vec3(0));
  // The box's visual root and its children; returns the count label.
  engine::Text& BoxVisuals(engine::Transform& box, engine::Color color);

  engine::Prefab& prefab_;
  float beltHeight_;
};

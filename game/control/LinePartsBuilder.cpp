// Geometry of the line's moving parts: belts, stand pieces, boxes, the tap area and the parts a
// product carries. Products travel at belt height along -Z.
#include "game/control/LinePartsBuilder.h"

#include "game/line/BandController.h"
#include "game/line/BoxController.h"
#include "game/line/FinishManager.h"
#include "game/line/MoveTriggerController.h"
#include "game/line/ProductController.h"
#include "game/line/TapController.h"

using engine::Color;
using engine::GameObject;
using engine::MeshRenderer;
using LookKind = engine::Look::Kind;
using engine::Transform;
using engine::Vec3;

namespace {
constexpr float kBeltWidth = 1.2f;
constexpr float kBeltThickness = 0.2f;
constexpr float kBeltBelowProducts = 0.3f;  // belt centre under the products' centre line
constexpr float kBeltScroll = 4;            // stripe shift per second: stripes keep pace with the products
constexpr float kPieceHeight = 1.0f;        // trigger height of a conveyor piece around the belt height
// The box: its crate hangs below the belt's end, the lip at product height on its near side. A
// product touching the lip falls forward and down at twice its speed, so the finish trigger sits
// just below and beyond the lip, where every falling product passes within a fraction of a second.
constexpr float kBoxGap = 0.7f;  // belt end to box centre
constexpr float kBoxCentreBelowBelt = 0.65f;
const Vec3 kCrateSize{1.4f, 0.8f, 1.3f};
const Vec3 kLipCentre{0, 0.7f, 0.45f};  // box space
const Vec3 kLipSize{1.4f, 0.3f, 0.1f};
const Vec3 kFinishCentre{0, -0.2f, 0};  // box space
const Vec3 kFinishSize{1.3f, 0.5f, 1.3f};
constexpr float kReplacementDepth = 50;  // the replacement crate waits this far below
constexpr float kLabelHeight = 1.3f;
constexpr float kFilledBoxFlightScale = 1.6f;
const Color kOpening{0.25f, 0.18f, 0.1f, 1};
const Color kLid{0.9f, 0.75f, 0.45f, 1};
const Color kPayout{1, 0.85f, 0.2f, 1};
// The product: a small turn trigger at its centre, and a short trail.
constexpr float kTurnTriggerSize = 0.2f;
const Color kTrail{1, 1, 1, 0.6f};
}  // namespace

LinePartsBuilder::LinePartsBuilder(engine::Prefab& prefab, float beltHeight)
    : prefab_(prefab), beltHeight_(beltHeight) {}

GameObject& LinePartsBuilder::Make(const char* name, Transform* parent, Vec3 at) {
  GameObject& o = prefab_.Create(name, parent);
  o.transform().SetLocalPosition(at);
  return o;
}

GameObject& LinePartsBuilder::Look(Transform& parent, LookKind kind, MeshRenderer::Shape shape, Color color, Vec3 size,
                                   Vec3 at) {
  GameObject& o = Make("Look", &parent, at);
  auto& m = o.AddComponent<MeshRenderer>();
  m.shape = shape;
  m.color = color;
  o.transform().SetLocalScale(size);
  o.AddComponent<engine::Look>().kind = kind;
  return o;
}

GameObject& LinePartsBuilder::Belt(Transform& parent, Vec3 centre, float length, Color color) {
  GameObject& belt = Make("Belt", &parent, centre);
  auto& mesh = belt.AddComponent<MeshRenderer>();
  mesh.shape = MeshRenderer::Shape::Belt;
  mesh.color = color;
  belt.transform().SetLocalScale({kBeltWidth, kBeltThickness, length});
  auto& band = belt.AddComponent<BandController>();
  band.mesh = &mesh;
  band.speed = kBeltScroll;
  band.rotX = false;
  belt.AddComponent<engine::Look>().kind = LookKind::Belt;
  return belt;
}

GameObject& LinePartsBuilder::ConveyorPiece(Transform& stands, float standLength, Color beltColor) {
  GameObject& piece = Make("Piece", &stands, {0, beltHeight_, -standLength / 2});
  piece.SetTag("Stand");
  auto& c = piece.AddComponent<engine::BoxCollider>();
  c.isTrigger = true;
  c.size = {kBeltWidth, kPieceHeight, standLength};
  Belt(piece.transform(), {0, -kBeltBelowProducts, 0}, standLength, beltColor);
  return piece;
}

GameObject& LinePartsBuilder::Box(Transform& stand, float endZ, Color color) {
  GameObject& box = Make("Box", &stand, {0, beltHeight_ - kBoxCentreBelowBelt, endZ - kBoxGap});
  box.SetTag("Box");
  auto& lip = box.AddComponent<engine::BoxCollider>();
  lip.isTrigger = true;
  lip.center = kLipCentre;
  lip.size = kLipSize;
  box.AddComponent<engine::Animator>();
  auto& controller = box.AddComponent<BoxController>();
  controller.animator = box.GetComponent<engine::Animator>();
  controller.animSize = kFilledBoxFlightScale;
  controller.boxText = &BoxVisuals(box.transform(), color);
  // Child 1, after the visual root: the finish trigger, whose parent is the box.
  GameObject& finish = Make("Finish", &box.transform(), kFinishCentre);
  auto& trigger = finish.AddComponent<engine::BoxCollider>();
  trigger.isTrigger = true;
  trigger.size = kFinishSize;
  finish.AddComponent<FinishManager>();
  return box;
}

engine::Text& LinePartsBuilder::BoxVisuals(Transform& box, Color color) {
  // The layout the box controller relies on: replacement, filled box, two idle visuals, label.
  // The open crates draw their own inside and the closed one its own lid, so the shapes that
  // stand for those are not drawn.
  Transform& root = Make("Visual", &box).transform();
  GameObject& replacement = Make("Replacement", &root, {0, -kReplacementDepth, 0});
  Look(replacement.transform(), LookKind::OpenCrate, MeshRenderer::Shape::Box, color, kCrateSize);
  replacement.SetActive(false);
  GameObject& filled = Make("Filled", &root);
  filled.AddComponent<engine::Animator>();
  Make("Burst", &filled.transform(), {0, kCrateSize.y, 0}).AddComponent<engine::ParticleSystem>().color = kPayout;
  Look(filled.transform(), LookKind::ClosedCrate, MeshRenderer::Shape::Box, color, kCrateSize);
  Look(filled.transform(), LookKind::Hidden, MeshRenderer::Shape::Box, kLid, {kCrateSize.x, 0.08f, kCrateSize.z},
       {0, kCrateSize.y / 2, 0});
  filled.SetActive(false);
  // The filled box pays out at its place on the line, wherever its flight to the screen takes
  // its transform, and the replacement waiting under it is not shown until it has paid.
  filled.AddComponent<engine::Look>().pinned = true;
  replacement.AddComponent<engine::Look>().replacedBy = &filled;
  GameObject& crate = Make("Crate", &root);
  Look(crate.transform(), LookKind::OpenCrate, MeshRenderer::Shape::Box, color, kCrateSize);
  GameObject& opening = Make("Opening", &root, {0, kCrateSize.y / 2, 0});
  Look(opening.transform(), LookKind::Hidden, MeshRenderer::Shape::Box, kOpening,
       {kCrateSize.x * 0.85f, 0.02f, kCrateSize.z * 0.85f});
  GameObject& holder = Make("LabelHolder", &root, {0, kLabelHeight, 0});
  auto& text = Make("Label", &holder.transform()).AddComponent<engine::Text>();
  text.text = "0/10";
  text.fontSize = 34;
  return text;
}

GameObject& LinePartsBuilder::TapArea(Transform& factory, Vec3 centre, Vec3 size, const VibrationSwitch* vibration) {
  GameObject& area = Make("TapArea", &factory, centre);
  auto& c = area.AddComponent<engine::BoxCollider>();
  c.isTrigger = true;
  c.size = size;
  area.AddComponent<TapController>().levelSettings = vibration;
  return area;
}

void LinePartsBuilder::ProductParts(GameObject& root, const std::vector<Transform*>& forms, Vec3 restScale) {
  auto& trail = root.AddComponent<engine::TrailRenderer>();
  trail.color = kTrail;
  auto& p = root.AddComponent<ProductController>();
  p.Form = forms;
  p.Scale = {restScale};
  p._trail = &trail;
  GameObject& turn = Make("TurnTrigger", &root.transform());
  auto& c = turn.AddComponent<engine::BoxCollider>();
  c.isTrigger = true;
  c.size = Vec3(kTurnTriggerSize);
  turn.AddComponent<MoveTriggerController>()._parent = &root.transform();
}

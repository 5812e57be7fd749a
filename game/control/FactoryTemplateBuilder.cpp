// Factory templates from content data. Each part of the tree is made by one small function so
// that the line's parts (belts, turn triggers, the box) can grow inside the same builder.
#include "game/control/FactoryTemplateBuilder.h"

#include "game/control/LevelSettings.h"
#include "game/control/LinePartsBuilder.h"
#include "game/factory/EconomyManager.h"
#include "game/factory/EconomySettings.h"
#include "game/factory/FactoryManager.h"
#include "game/line/EnterMachineController.h"
#include "game/line/OperatorController.h"
#include "game/line/SlotManager.h"
#include "game/line/StandManager.h"

using engine::Color;
using engine::GameObject;
using engine::MeshRenderer;
using LookKind = engine::Look::Kind;
using engine::Vec3;

namespace {
constexpr float kEntryLength = 4;     // belt from the entry machine to the first stand
constexpr float kEnterDepth = 10;     // products appear this far above the entry point
constexpr float kWorkerStart = 1.0f;  // distance of a stand's first worker from its start
constexpr float kProductFormScale = 0.45f;
const Vec3 kTapAreaSize{10, 5, 0};  // across and up; its length is the floor's
constexpr float kTapAreaHeight = 1.5f;
constexpr float kFloorWidth = 9;     // the line's floor, across it
constexpr float kTableWidth = 4.6f;  // a stand's table, across the line; its workers stand on it
// What the view frames of a stand: its table across, from the floor to the tallest worker's head,
// and past the stand's end as far as the box there reaches; and the floor's width, kept on the
// screen.
constexpr float kSectionBottom = -0.15f, kSectionTop = 1.75f;
constexpr float kBoxReach = 1.4f;
constexpr float kGroundBeside = 0.1f;                   // of the hall's ground kept in view either side of the floor
const Color kUnprocessedColor{0.85f, 0.75f, 0.55f, 1};  // the product's form 0
// Money effect sets: single and double pay in each of the four looks.
const Color kEffectColors[4] = {{1, 0.85f, 0.2f, 1}, {0.4f, 0.95f, 0.4f, 1}, {0.3f, 0.8f, 1, 1}, {1, 0.5f, 0.9f, 1}};

// A colour is optional decoration, so a missing or short array gives the fallback instead of an
// error; a fourth number is the alpha, otherwise 1.
Color ColorFrom(const engine::Json& j, Color fallback) {
  if (!j.is_array() || j.size() < 3) return fallback;
  return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() > 3 ? j[3].get<float>() : 1.0f};
}

Vec3 VecFrom(const engine::Json& j) {
  // Unlike a colour, a position has no sensible fallback, so a wrong shape stops the build.
  if (!j.is_array() || j.size() != 3) throw engine::ContentError("a position must be [x, y, z]");
  return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

// "Effects/MoneyX1L0" .. "Effects/MoneyX2L3": one burst of money.
void BuildEffect(engine::Prefab& prefab, const std::string& path) {
  GameObject& root = prefab.Create(path.substr(path.rfind('/') + 1));
  auto& p = root.AddComponent<engine::ParticleSystem>();
  // The last character picks the look: "MoneyX2L3" ends in '3' and takes the fourth colour. The
  // remainder keeps the index inside the four entries.
  const size_t set = path.empty() ? 0 : static_cast<size_t>(path.back() - '0') % 4;
  p.color = kEffectColors[set];
  // Double pay reuses the same look with less green and blue, which shifts it toward red.
  if (path.find("X2") != std::string::npos) p.color = {p.color.r, p.color.g * 0.6f, p.color.b * 0.3f, 1};
  root.transform().SetLocalScale(Vec3(1));
}

// "Products/<name>": the product template; the line adds its movement and processing.
void BuildProduct(engine::Prefab& prefab, const std::string& path) {
  GameObject& root = prefab.Create("Product");
  root.SetTag("ProductObj");
  root.AddComponent<engine::Rigidbody>().isKinematic = true;
  root.AddComponent<engine::BoxCollider>().size = Vec3(0.5f);
  // Form i is the child i and Form[i] of the product: the tiers' forms follow in tier order.
  std::vector<engine::Transform*> forms;
  auto addForm = [&](int form, MeshRenderer::Shape shape, Color color) {
    GameObject& f = prefab.Create("Form" + std::to_string(form), &root.transform());
    auto& mesh = f.AddComponent<MeshRenderer>();
    mesh.shape = shape;
    mesh.color = color;
    f.transform().SetLocalScale(Vec3(kProductFormScale));
    if (form != 0) f.SetActive(false);
    forms.push_back(&f.transform());
  };
  addForm(0, MeshRenderer::Shape::Box, kUnprocessedColor);
  for (Tier t : WorkerTiers()) addForm(InfoOf(t).productForm, InfoOf(t).shape, InfoOf(t).color);
  LinePartsBuilder(prefab, FactoryTemplateBuilder::kBeltHeight).ProductParts(root, forms, Vec3(kProductFormScale));
  (void)path;
}

void BuildLevel(engine::Prefab& prefab, const std::string& path) {
  // Relies on the path starting with "Levels/", the prefix this function is registered under:
  // "Levels/A" reads "levels/A.json" and names the root "A".
  const std::string name = path.substr(std::string("Levels/").size());
  const std::string file = "levels/" + name + ".json";
  FactoryTemplateBuilder(prefab, name, engine::Resources::ReadJson(file)).Build();
}
}  // namespace

void FactoryTemplateBuilder::Register() {
  // Once per process, whoever asks first (the builders are the same for every world).
  [[maybe_unused]] static const bool registered = [] {
    engine::Resources::RegisterPrefab("Levels/", BuildLevel);
    engine::Resources::RegisterPrefab("Products/", BuildProduct);
    engine::Resources::RegisterPrefab("Effects/", BuildEffect);
    return true;
  }();
}

// The layout is kept by reference, so the Json must outlive the builder.
FactoryTemplateBuilder::FactoryTemplateBuilder(engine::Prefab& prefab, std::string name, const engine::Json& layout)
    : prefab_(prefab), name_(std::move(name)), layout_(layout) {}

// ReadLayout must come first because the floor, stands and tap area use its stand list, and
// PlaceStartingOperator needs the slots to exist. Json errors, such as a missing key or a wrong
// type, are rethrown with the file's name so that the faulty content can be found.
void FactoryTemplateBuilder::Build() {
  try {
    ReadLayout();
    FactoryManager& factory = BuildRoot();
    BuildEconomy(factory);
    BuildFloor(factory);
    BuildEntry(factory);
    for (int i = 0; i < static_cast<int>(stands_.size()); ++i) BuildStand(factory, i);
    PlaceStartingOperator(factory);
    BuildTapArea(factory);
  } catch (const engine::Json::exception& e) {
    throw engine::ContentError("content file levels/" + name_ + ".json is invalid: " + e.what());
  }
}

void FactoryTemplateBuilder::ReadLayout() {
  factoryNum_ = layout_.at("factoryNum").get<int>();
  slotStep_ = layout_.value("slotStep", slotStep_);
  float z = 0;
  int total = 0;
  for (const auto& s : layout_.at("stands")) {
    StandLayout st;
    st.slots = s.at("slots").get<int>();
    st.z = z;
    // With the default step of 1.4, a stand of 10 slots is 1 + 10 * 1.4 = 15 long, so the next one
    // starts at z = -15.
    st.length = kWorkerStart + static_cast<float>(st.slots) * slotStep_;
    st.camera = VecFrom(s.at("camera"));
    st.cameraSize = s.at("cameraSize").get<float>();
    z -= st.length;
    total += st.slots;
    stands_.push_back(st);
  }
  // Checked before anything is built; later steps take the last stand and the first slot without
  // testing for an empty list.
  if (total != 28 || stands_.empty())
    throw engine::ContentError("content file levels/" + name_ + ".json must give 28 slots on its stands, not " +
                               std::to_string(total));
}

GameObject& FactoryTemplateBuilder::Make(const std::string& name, engine::Transform* parent, Vec3 localPosition) {
  GameObject& o = prefab_.Create(name, parent);
  o.transform().SetLocalPosition(localPosition);
  return o;
}

// The scale is set on the object itself and so would stretch its children; things with children of
// their own, such as workers, put the shape on a separate child.
MeshRenderer& FactoryTemplateBuilder::Shape(GameObject& o, MeshRenderer::Shape shape, Color color, Vec3 scale) {
  auto& m = o.AddComponent<MeshRenderer>();
  m.shape = shape;
  m.color = color;
  o.transform().SetLocalScale(scale);
  return m;
}

// A missing "colors" section, a missing key and a malformed value all end in the fallback.
Color FactoryTemplateBuilder::ColorOf(const std::string& key, Color fallback) const {
  const auto colors = layout_.find("colors");
  if (colors == layout_.end() || !colors->contains(key)) return fallback;
  return ColorFrom((*colors)[key], fallback);
}

FactoryManager& FactoryTemplateBuilder::BuildRoot() {
  GameObject& root = Make(name_, nullptr);
  auto& f = root.AddComponent<FactoryManager>();
  f.factoryNum = factoryNum_;
  f.fontValue = layout_.value("fontValue", 0);
  f.z1 = layout_.value("z1", 0);
  // The save keys are required, unlike the two values above: a missing one throws and ends the
  // build.
  const auto& keys = layout_.at("keys");
  f._keyMoney = keys.at("money").get<std::string>();
  f._keyN = keys.at("n").get<std::string>();
  f._keyN1 = keys.at("n1").get<std::string>();
  f._keyStandValue = keys.at("standValue").get<std::string>();
  f._keyBoxCapacity = keys.at("boxCapacity").get<std::string>();
  f._keyX = keys.at("x").get<std::string>();
  // The four camera lists run in parallel, one entry per stand in stand order. Both position lists
  // start with the same point, and the rotation is zero.
  for (const StandLayout& s : stands_) {
    f.PosCam.push_back(s.camera);
    f.PosCam2.push_back(s.camera);
    f.RotCam.push_back(Vec3(0));
    f._camSize.push_back(s.cameraSize);
  }
  return f;
}

void FactoryTemplateBuilder::BuildEconomy(FactoryManager& factory) {
  GameObject& o = Make("Economy", &factory.transform());
  auto& e = o.AddComponent<EconomyManager>();
  for (const auto& group : layout_.at("economy"))
    e.EconomySettings.push_back(&engine::Assets::Get<EconomySettings>(group.get<std::string>()));
  e.floorGroup = factoryNum_;
  factory.economy = &e;
}

void FactoryTemplateBuilder::BuildFloor(FactoryManager& factory) {
  const float end = stands_.back().z - stands_.back().length;
  const float length = kEntryLength + 3 - end;
  GameObject& floor = Make("Floor", &factory.transform(), {0, -0.3f, (kEntryLength + 3 + end) / 2});
  Shape(floor, MeshRenderer::Shape::Box, ColorOf("floor", {0.82f, 0.84f, 0.8f, 1}), {kFloorWidth, 0.2f, length + 4});
  floor.AddComponent<engine::Look>().kind = LookKind::Floor;
}

void FactoryTemplateBuilder::BuildEntry(FactoryManager& factory) {
  GameObject& machine = Make("EnterMachine", &factory.transform(), {0, 1.0f, kEntryLength + 0.8f});
  const Vec3 machineSize{2.2f, 2.0f, 1.6f};
  Shape(machine, MeshRenderer::Shape::Box, ColorOf("machine", {0.25f, 0.3f, 0.4f, 1}), machineSize);
  // The start of the line, as far back as the player can look along it.
  auto& start = machine.AddComponent<engine::ViewSection>();
  start.order = -1;
  start.size = machineSize;
  auto& anim = machine.AddComponent<engine::Animator>();
  machine.AddComponent<EnterMachineController>();
  machine.AddComponent<engine::Look>().kind = LookKind::EntryMachine;
  factory._enterAnim = &anim;
  GameObject& enter = Make("Enter", &factory.transform(), {0, kBeltHeight - kEnterDepth, kEntryLength});
  factory._enter = &enter.transform();
  GameObject& spawn = Make("SpawnParticle", &factory.transform(), {0, kBeltHeight + 0.5f, kEntryLength});
  factory.spawnParticle = &spawn.AddComponent<engine::ParticleSystem>();
  LinePartsBuilder(prefab_, kBeltHeight)
      .Belt(factory.transform(), {0, kBeltHeight - 0.3f, kEntryLength / 2}, kEntryLength,
            ColorOf("belt", {0.2f, 0.2f, 0.22f, 1}))
      .SetName("EntryBelt");
  factory._product = engine::Resources::Load("Products/" + name_);
}

StandManager& FactoryTemplateBuilder::BuildStand(FactoryManager& factory, int index) {
  const StandLayout& layout = stands_[static_cast<size_t>(index)];
  GameObject& o = Make("Stand" + std::to_string(index), &factory.transform(), {0, 0, layout.z});
  auto& stand = o.AddComponent<StandManager>();
  factory.Stand.push_back(&stand);
  factory.SlotValue.push_back(static_cast<int>(factory.Slot.size()));
  BuildConveyor(stand, layout);
  for (int s = 0; s < layout.slots; ++s) BuildSlot(factory, stand, index, s, static_cast<int>(factory.Slot.size()));
  BuildBox(stand, layout);
  // The drawn view frames the newest stand built, its box included.
  auto& section = o.AddComponent<engine::ViewSection>();
  section.order = index;
  section.center = {0, (kSectionBottom + kSectionTop) / 2, -(layout.length + kBoxReach) / 2};
  section.size = {kTableWidth, kSectionTop - kSectionBottom, layout.length + kBoxReach};
  section.floorWidth = kFloorWidth + 2 * kGroundBeside;
  // Stands beyond the first wait, hidden and shrunk, for their purchase.
  if (index > 0) {
    o.SetActive(false);
    o.transform().SetLocalScale(Vec3(0));
  }
  return stand;
}

void FactoryTemplateBuilder::BuildConveyor(StandManager& stand, const StandLayout& layout) {
  GameObject& pieces = Make("Stands", &stand.transform());
  stand.Stands = &pieces.transform();
  stand.TurnPiece = &LinePartsBuilder(prefab_, kBeltHeight)
                         .ConveyorPiece(pieces.transform(), layout.length, ColorOf("belt", {0.2f, 0.2f, 0.22f, 1}));
  GameObject& table = Make("Table", &stand.transform(), {0, 0.0f, -layout.length / 2});
  Shape(table, MeshRenderer::Shape::Box, ColorOf("stand", {0.55f, 0.42f, 0.3f, 1}), {kTableWidth, 0.3f, layout.length});
  table.AddComponent<engine::Look>().kind = LookKind::Table;
}

void FactoryTemplateBuilder::BuildBox(StandManager& stand, const StandLayout& layout) {
  stand.Box = &LinePartsBuilder(prefab_, kBeltHeight)
                   .Box(stand.transform(), -layout.length, ColorOf("box", {0.78f, 0.6f, 0.35f, 1}));
}

void FactoryTemplateBuilder::BuildTapArea(FactoryManager& factory) {
  const float start = kEntryLength + 3;
  const float end = stands_.back().z - stands_.back().length - 2;
  auto& level = engine::Assets::Get<LevelSettings>(layout_.value("levelSettings", std::string("LevelSettings")));
  LinePartsBuilder(prefab_, kBeltHeight)
      .TapArea(factory.transform(), {0, kTapAreaHeight, (start + end) / 2},
               {kTapAreaSize.x, kTapAreaSize.y, start - end}, &level);
}

SlotManager& FactoryTemplateBuilder::BuildSlot(FactoryManager& factory, StandManager& stand, int standIndex,
                                               int slotInStand, int slotIndex) {
  const float side = slotInStand % 2 == 0 ? kSlotSide : -kSlotSide;
  const float z = -(kWorkerStart + static_cast<float>(slotInStand) * slotStep_);
  GameObject& o = Make("Slot" + std::to_string(slotIndex), &stand.transform(), {side, 0.15f, z});
  auto& slot = o.AddComponent<SlotManager>();
  slot.typeString = "S" + std::to_string(standIndex) + "_" + std::to_string(slotInStand);
  slot.hierarchy = slotIndex;
  slot.mergeParticle = &o.AddComponent<engine::ParticleSystem>();
  // Factories 0 and 2 keep the higher tiers right after the Operator, the others after five spares.
  slot.Operator() = &BuildWorker(slot, Tier::Operator, false);
  if (factoryNum_ != 0 && factoryNum_ != 2) BuildSpareChildren(slot);
  for (Tier t : WorkerTiers())
    if (t != Tier::Operator) slot.TierObject(t) = &BuildWorker(slot, t, false);
  // After the tier objects: the slots find those by child index.
  GameObject& pad = Make("Pad", &o.transform(), {0, -0.05f, 0});
  Shape(pad, MeshRenderer::Shape::Cylinder, ColorOf("pad", {0.9f, 0.9f, 0.85f, 1}), {1.1f, 0.08f, 1.1f});
  factory.Slot.push_back(&slot);
  stand.Slot.push_back(&slot);
  return slot;
}

void FactoryTemplateBuilder::BuildSpareChildren(SlotManager& slot) {
  // Empty, inactive objects that only hold places in the child order.
  for (int i = 1; i <= 5; ++i) {
    GameObject& spare = Make("Spare" + std::to_string(i), &slot.transform());
    spare.SetActive(false);
  }
}

OperatorController& FactoryTemplateBuilder::BuildWorker(SlotManager& slot, Tier tier, bool shown) {
  const TierInfo& info = InfoOf(tier);
  const int k = info.payIndex;  // also the worker's index into the money effect arrays
  const float side = slot.transform().localPosition().x;
  GameObject& o = Make(info.slotObject, &slot.transform(), {0, 0.1f, 0});
  o.SetTag(info.tag);
  auto& w = o.AddComponent<OperatorController>();
  w.opType = k;
  w._particlePos = {0, 1.6f, 0};
  for (int set = 0; set < 4; ++set) {
    auto* x1 = engine::Resources::Load("Effects/MoneyX1L" + std::to_string(set));
    auto* x2 = engine::Resources::Load("Effects/MoneyX2L" + std::to_string(set));
    std::vector<GameObject*>* lists[4][2] = {{&w.MoneyParticlesX1L0, &w.MoneyParticlesX2L0},
                                             {&w.MoneyParticlesX1L1, &w.MoneyParticlesX2L1},
                                             {&w.MoneyParticlesX1L2, &w.MoneyParticlesX2L2},
                                             {&w.MoneyParticlesX1L3, &w.MoneyParticlesX2L3}};
    lists[set][0]->assign(static_cast<size_t>(TierCount()), x1);
    lists[set][1]->assign(static_cast<size_t>(TierCount()), x2);
  }
  // The collider reaches over the belt so that a passing product touches it.
  auto& c = o.AddComponent<engine::BoxCollider>();
  c.isTrigger = true;
  c.center = {-side, 0.4f, 0};
  c.size = {side < 0 ? -side * 2 : side * 2, 1.2f, 0.5f};
  const Vec3 size{info.width, info.height, info.depth};
  GameObject& model = Make("Model", &o.transform(), {0, size.y / 2, 0});
  Shape(model, info.shape, info.color, size);
  model.AddComponent<engine::Animator>();
  MarkWorker(model, k, side);
  w.OpObj = &model;
  if (factoryNum_ == 3) {
    GameObject& alt = Make("ModelAlt", &o.transform(), {0, size.y / 2, 0});
    Color c3 = info.color;
    Shape(alt, info.shape, {c3.r * 0.8f + 0.2f, c3.g * 0.8f + 0.2f, c3.b * 0.8f, 1}, size * 1.1f);
    alt.AddComponent<engine::Animator>();
    MarkWorker(alt, k, side);
    alt.SetActive(false);
    model.SetActive(false);
    w.OpObj1 = &alt;
  }
  if (!shown) {
    o.SetActive(false);
    o.transform().SetLocalScale(Vec3(0));
  }
  return w;
}

void FactoryTemplateBuilder::MarkWorker(GameObject& model, int tierIndex, float slotSide) {
  auto& look = model.AddComponent<engine::Look>();
  look.kind = LookKind::Worker;
  look.index = tierIndex;
  // The belt runs between the slots: a worker on the +X side works towards its -X.
  look.flipped = slotSide > 0;
}

void FactoryTemplateBuilder::PlaceStartingOperator(FactoryManager& factory) {
  // Every factory opens with one Operator on the first slot of its first stand.
  SlotManager* first = factory.Slot.front();
  first->type = SlotCode(Tier::Operator);
  first->Operator()->gameObject().SetActive(true);
  first->Operator()->transform().SetLocalScale(Vec3(1));
  factory.OpActiveSlot().push_back(first);
  factory.OpCount() = 1;
}

// The alternate scene from content: the factory template's line and stands run by the second
// floor, its buttons held by a game controller that opens no factory of its own.
#include "game/control/AlterSceneBuilder.h"

#include "game/control/FactoryTemplateBuilder.h"
#include "game/control/GameManager.h"
#include "game/factory/FactoryManager.h"
#include "game/factory/FactoryManagerV2.h"
#include "game/factory/FloorEarnings.h"
#include "game/line/OperatorController.h"
#include "game/line/SlotManager.h"

using engine::GameObject;
using engine::Vec3;

namespace {
const char* const kSceneFile = "scenes/AlterScene.json";

Vec3 Vec3From(const engine::Json& j) { return {j.at(0).get<float>(), j.at(1).get<float>(), j.at(2).get<float>()}; }
}  // namespace

void AlterSceneBuilder::Register(engine::SceneManager& scenes, int buildIndex) {
  FactoryTemplateBuilder::Register();
  scenes.Register(buildIndex, kName, &AlterSceneBuilder::Build);
}

void AlterSceneBuilder::Build() {
  const engine::Json data = engine::Resources::ReadJson(kSceneFile);
  engine::World::Batch batch(engine::World::Current());
  try {
    AlterSceneBuilder(data).BuildAll();
  } catch (const engine::Json::exception& e) {
    throw engine::ContentError("content file " + std::string(kSceneFile) + " is invalid: " + e.what());
  }
}

AlterSceneBuilder::AlterSceneBuilder(const engine::Json& data) : data_(data) {}

void AlterSceneBuilder::BuildAll() {
  BuildCamera();
  BuildController();
  BuildFloor();
}

void AlterSceneBuilder::BuildCamera() {
  GameObject& cam = engine::CreateObject("Main Camera");
  cam.SetTag("MainCamera");
  camera_ = &cam.AddComponent<engine::Camera>();
  const auto& c = data_.at("camera");
  cam.transform().SetLocalEulerAngles(Vec3From(c.at("rotation")));
  if (const auto& bg = c.at("background"); bg.size() >= 3)
    camera_->background = {bg[0].get<float>(), bg[1].get<float>(), bg[2].get<float>(), 1};
}

void AlterSceneBuilder::BuildController() {
  // The controller has no level group, so it opens no factory; it holds the buttons the floor
  // refreshes and the current factory the line pays into.
  GameObject& controller = engine::CreateObject("GameManager");
  gm_ = &controller.AddComponent<GameManager>();
  gm_->_mainCam = camera_;
  GameObject& canvas = engine::CreateObject("GameCanvas");
  canvas.AddComponent<engine::RectTransform>().stretch = true;
  gm_->_gameCanvas = &canvas;
  gm_->AddOpButton = &BuildButton(canvas.transform(), "AddOpButton");
  gm_->UpgradeButton = &BuildButton(canvas.transform(), "UpgradeButton");
  gm_->AddStandButton = &BuildButton(canvas.transform(), "AddStandButton");
}

engine::Button& AlterSceneBuilder::BuildButton(engine::Transform& canvas, const char* name) {
  const auto& p = data_.at("buttons").at(name);
  GameObject& o = engine::CreateObject(name, &canvas);
  auto& r = o.AddComponent<engine::RectTransform>();
  r.anchor = {0.5f, 0.5f};
  r.offset = {p.at("offset").at(0).get<float>(), p.at("offset").at(1).get<float>()};
  r.size = {180, 64};
  auto& image = o.AddComponent<engine::Image>();
  auto& b = o.AddComponent<engine::Button>();
  b.image = &image;
  GameObject& caption = engine::CreateObject("Caption", &o.transform());
  caption.AddComponent<engine::RectTransform>().size = {180, 40};
  caption.AddComponent<engine::Text>().text = p.at("caption").get<std::string>();
  return b;
}

void AlterSceneBuilder::BuildFloor() {
  const std::string path = "Levels/" + data_.at("level").get<std::string>();
  GameObject* templ = engine::Resources::Load(path);
  if (!templ) throw engine::ContentError("content file " + std::string(kSceneFile) + " names a missing level " + path);
  GameObject& made = engine::World::Current().Instantiate(*templ, Vec3(0), engine::Quat(1, 0, 0, 0));
  // The template's own floor stays switched off: it would load and save the main game's
  // progress. Its slots still find it, and the line reads its economy and speeds and pays into it.
  FactoryManager* line = made.GetComponent<FactoryManager>();
  line->SetEnabled(false);
  // Its box fills, closes and pays as on the main floor, starting from a fresh box, but stores
  // nothing: the keys it would write are the main floor's.
  line->boxCapacity = data_.at("lineBoxCapacity").get<int>();
  line->storesBox = false;
  gm_->_currentFactory = line;
  // The template opens with one Operator; this floor starts with its three first slots free.
  if (SlotManager* first = line->Slot.empty() ? nullptr : line->Slot[0]; first && first->Operator) {
    first->type = SlotCode(Tier::None);
    first->Operator->gameObject().SetActive(false);
    first->Operator->transform().SetLocalScale(Vec3(0));
  }
  auto& floor = made.AddComponent<FactoryManagerV2>();
  floor._mainCam = camera_;
  floor.PosCam = line->PosCam;
  floor.PosCam2 = line->PosCam2;
  floor.RotCam = std::vector<Vec3>(line->PosCam2.size(), Vec3From(data_.at("camera").at("rotation")));
  floor._camSize = line->_camSize;
  floor.Stand = line->Stand;
  floor.Slot = line->Slot;
  floor.SlotValue = line->SlotValue;
  floor._enter = line->_enter;
  floor._product = line->_product;
  floor.economy = line->economy;
  floor.line = line;
  ReadFloorValues(floor);
  auto& earnings = made.AddComponent<FloorEarnings>();
  earnings.source = line;
  earnings.target = &floor;
  WireButtons(floor);
}

void AlterSceneBuilder::ReadFloorValues(FactoryManagerV2& floor) {
  const auto& v = data_.at("floor");
  floor.StandValue = v.at("StandValue").get<int>();
  floor.n = v.at("n").get<int>();
  floor.opPriceVar = v.at("opPriceVar").get<int>();
  floor.upgradePriceVar = v.at("upgradePriceVar").get<int>();
  floor.standPriceVar = v.at("standPriceVar").get<int>();
  floor.productSpeed = v.at("productSpeed").get<float>();
  floor.productSpeedDown = v.at("productSpeedDown").get<float>();
}

void AlterSceneBuilder::WireButtons(FactoryManagerV2& floor) {
  FactoryManagerV2* f = &floor;
  gm_->AddOpButton->AddListener([f] { f->AddOperator(); });
  gm_->UpgradeButton->AddListener([f] { f->Upgrade(); });
  gm_->AddStandButton->AddListener([f] { f->AddStand(); });
}

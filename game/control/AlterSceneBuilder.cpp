// The alternate scene from content: the factory template's line and stands run by the second
// floor, its buttons held by a game controller that opens no factory of its own.
#include "game/control/AlterSceneBuilder.h"

#include "game/control/FactoryTemplateBuilder.h"
#include "game/control/GameManager.h"
#include "game/control/MuteButton.h"
#include "game/control/WidgetPlacement.h"
#include "game/factory/AlterFloorLabels.h"
#include "game/factory/FactoryManager.h"
#include "game/factory/FactoryManagerV2.h"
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
  ApplyFraming(*camera_, c);
}

void AlterSceneBuilder::BuildController() {
  // The controller has no level group, so it opens no factory; it holds the buttons the floor
  // refreshes and names the floor the line runs on.
  GameObject& controller = engine::CreateObject("GameManager");
  gm_ = &controller.AddComponent<GameManager>();
  gm_->_mainCam = camera_;
  GameObject& canvas = engine::CreateObject("GameCanvas");
  canvas.AddComponent<engine::RectTransform>().stretch = true;
  gm_->_gameCanvas = &canvas;
  Panel(canvas.transform(), "TopBar");
  Panel(canvas.transform(), "BottomTray");
  engine::Image& money = Panel(canvas.transform(), "MoneyPanel");
  Panel(money.transform(), "MoneyIcon").sprite = "coin";
  moneyText_ = &Label(money.transform(), "MoneyText", "");
  // A closed button's image goes off with it; the grey backing under it stays, so the button
  // reads as greyed out with its caption and price, as on the main floor.
  for (const char* name : {"AddOpButton", "UpgradeButton", "AddStandButton"})
    Panel(canvas.transform(), name, std::string(name) + "Back").color = ColorOf(data_.at("widgets").at("PurchaseBack"));
  gm_->AddOpButton = &BuildButton(canvas.transform(), "AddOpButton", opPrice_);
  gm_->UpgradeButton = &BuildButton(canvas.transform(), "UpgradeButton", upPrice_);
  gm_->AddStandButton = &BuildButton(canvas.transform(), "AddStandButton", standPrice_);
  engine::Image& mute = Panel(canvas.transform(), "MuteButton");
  auto& button = mute.gameObject().AddComponent<engine::Button>();
  button.image = &mute;
  MuteButton::Attach(button, Panel(mute.transform(), "MuteIcon", "Icon"));
}

engine::Color AlterSceneBuilder::ColorOf(const engine::Json& p) {
  const engine::Json& c = p.at("color");
  return {c.at(0).get<float>(), c.at(1).get<float>(), c.at(2).get<float>(), c.size() > 3 ? c[3].get<float>() : 1.0f};
}

GameObject& AlterSceneBuilder::Widget(engine::Transform& parent, const std::string& placement,
                                      const std::string& name) {
  GameObject& o = engine::CreateObject(name.empty() ? placement : name, &parent);
  const auto& widgets = data_.at("widgets");
  ApplyPlacement(o.AddComponent<engine::RectTransform>(),
                 widgets.contains(placement) ? widgets.at(placement) : engine::Json::object(),
                 {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {270, 60}});
  return o;
}

engine::Image& AlterSceneBuilder::Panel(engine::Transform& parent, const std::string& placement,
                                        const std::string& name) {
  auto& image = Widget(parent, placement, name).AddComponent<engine::Image>();
  if (data_.at("widgets").at(placement).contains("color")) image.color = ColorOf(data_.at("widgets").at(placement));
  return image;
}

engine::Text& AlterSceneBuilder::Label(engine::Transform& parent, const std::string& placement, const std::string& text,
                                       const std::string& name) {
  auto& t = Widget(parent, placement, name).AddComponent<engine::Text>();
  t.text = text;
  const auto& widgets = data_.at("widgets");
  t.fontSize = widgets.contains(placement) ? widgets.at(placement).value("fontSize", kFontSize) : kFontSize;
  return t;
}

engine::Button& AlterSceneBuilder::BuildButton(engine::Transform& canvas, const char* name, engine::Text*& price) {
  engine::Image& image = Panel(canvas, name);
  auto& b = image.gameObject().AddComponent<engine::Button>();
  b.image = &image;
  Label(image.transform(), "Caption", data_.at("buttons").at(name).at("caption").get<std::string>());
  price = &Label(image.transform(), "Price", "");
  return b;
}

void AlterSceneBuilder::BuildFloor() {
  const std::string path = "Levels/" + data_.at("level").get<std::string>();
  GameObject* templ = engine::Resources::Load(path);
  if (!templ) throw engine::ContentError("content file " + std::string(kSceneFile) + " names a missing level " + path);
  GameObject& made = engine::World::Current().Instantiate(*templ, Vec3(0), engine::Quat(1, 0, 0, 0));
  // The template's own floor would load and save the main game's progress: the alternate floor
  // takes over its layout and goes in its place (switched off until it goes at the end of the
  // frame, so that it never starts). The slots woke with it, in the template's factory, and keep
  // the tier objects they bound then.
  FactoryManager* templateFloor = made.GetComponent<FactoryManager>();
  templateFloor->SetEnabled(false);
  // The template opens with one Operator; this floor starts with its three first slots free.
  if (SlotManager* first = templateFloor->Slot.empty() ? nullptr : templateFloor->Slot[0]; first && first->Operator()) {
    first->type = SlotCode(Tier::None);
    first->Operator()->gameObject().SetActive(false);
    first->Operator()->transform().SetLocalScale(Vec3(0));
  }
  auto& floor = made.AddComponent<FactoryManagerV2>();
  floor._mainCam = camera_;
  floor.PosCam = templateFloor->PosCam;
  floor.PosCam2 = templateFloor->PosCam2;
  floor.RotCam = std::vector<Vec3>(templateFloor->PosCam2.size(), Vec3From(data_.at("camera").at("rotation")));
  floor._camSize = templateFloor->_camSize;
  floor.Stand = templateFloor->Stand;
  floor.Slot = templateFloor->Slot;
  floor.SlotValue = templateFloor->SlotValue;
  floor._enter = templateFloor->_enter;
  floor._product = templateFloor->_product;
  floor.economy = templateFloor->economy;
  floor.factoryNum = templateFloor->factoryNum;
  // Its box fills, closes and pays as on the main floor, starting from a fresh box, but stores
  // nothing: the keys it would write are the main floor's.
  floor.boxCapacity = data_.at("lineBoxCapacity").get<int>();
  gm_->lineFloor = &floor;
  engine::World::Current().Destroy(*templateFloor);
  ReadFloorValues(floor);
  auto& labels = made.AddComponent<AlterFloorLabels>();
  labels.floor = &floor;
  labels.money = moneyText_;
  labels.opPrice = opPrice_;
  labels.upPrice = upPrice_;
  labels.standPrice = standPrice_;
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

// The bot's looks at the screen and its taps, paced in game time.
#include "game/control/AutoPlayer.h"

#include <array>

#include "game/control/GameManager.h"
#include "game/factory/FactoryManager.h"
#include "game/line/TapController.h"

namespace {
constexpr double kJitter = 0.5;  // waits vary by up to half their mean either way

bool Pressable(const engine::Button* b) { return b && b->CanPress(); }
}  // namespace

AutoPlayer::AutoPlayer(AutoPlayPolicy policy) : policy_(policy), random_(policy.seed) {
  untilLook_ = policy_.lookEvery;
  untilTap_ = policy_.tapsPerSecond > 0 ? 1 / policy_.tapsPerSecond : 0;
}

void AutoPlayer::Update() {
  const double dt = engine::Time::deltaTime();
  untilLook_ -= dt;
  if (untilLook_ <= 0) {
    Look();
    untilLook_ = Jittered(policy_.lookEvery);
  }
  if (policy_.tapsPerSecond <= 0) return;
  untilTap_ -= dt;
  if (untilTap_ <= 0) {
    Tap();
    untilTap_ = Jittered(1 / policy_.tapsPerSecond);
  }
}

void AutoPlayer::Look() {
  GameManager* gm = Controller();
  if (!gm || !gm->_currentFactory) return;
  if (DeclineOfferPopup(*gm)) return;
  if (policy_.movesOn && MoveOn(*gm)) return;
  BuyCheapest(*gm);
}

bool AutoPlayer::DeclineOfferPopup(GameManager& gm) {
  // Rewarded offers need the ad layer; until the bot takes them it answers every popup with "no".
  for (engine::GameObject* tab : {gm.x2Tab, gm.x4Tab}) {
    if (!tab || !tab->activeInHierarchy()) continue;
    std::vector<engine::Button*> buttons;
    tab->GetComponentsInChildren(buttons);
    for (engine::Button* b : buttons)
      if (Pressable(b) && b->gameObject().name() == "No") {
        Press(*b);
        return true;
      }
  }
  return false;
}

bool AutoPlayer::MoveOn(GameManager& gm) {
  if (!Pressable(gm.NextMapButton)) return false;
  Press(*gm.NextMapButton);
  return true;
}

bool AutoPlayer::BuyCheapest(GameManager& gm) {
  const FactoryManager& f = *gm._currentFactory;
  const std::array<std::pair<engine::Button*, double>, 3> offers{{
      {gm.AddOpButton, f._currentOpPrice},
      {gm.UpgradeButton, f._currentUpPrice},
      {gm.AddStandButton, f._currentStandPrice},
  }};
  engine::Button* best = nullptr;
  double bestPrice = 0;
  for (const auto& [button, price] : offers)
    if (Pressable(button) && (!best || price < bestPrice)) {
      best = button;
      bestPrice = price;
    }
  if (!best) return false;
  Press(*best);
  return true;
}

void AutoPlayer::Press(engine::Button& button) {
  engine::World::Current().input().PressButton(button);
  ++presses_;
}

void AutoPlayer::Tap() {
  engine::Collider* area = TapArea();
  if (!area || !area->isActiveAndEnabled()) return;
  engine::World::Current().input().PressCollider(*area);
  ++taps_;
}

GameManager* AutoPlayer::Controller() {
  if (!controller_) controller_.Reset(engine::FindObjectOfType<GameManager>());
  return controller_.get();
}

engine::Collider* AutoPlayer::TapArea() {
  if (!tapArea_)
    if (auto* tap = engine::FindObjectOfType<TapController>()) tapArea_.Reset(tap->gameObject().GetComponent<engine::Collider>());
  return tapArea_.get();
}

double AutoPlayer::Jittered(double mean) {
  std::uniform_real_distribution<double> spread(1 - kJitter, 1 + kJitter);
  return mean * spread(random_);
}

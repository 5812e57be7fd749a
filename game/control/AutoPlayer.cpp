// The bot's looks at the screen and its taps, paced in game time.
#include "game/control/AutoPlayer.h"

#include <array>
#include <limits>

#include "game/control/GameManager.h"
#include "game/control/LevelSettings.h"
#include "game/control/OpenFloor.h"
#include "game/line/TapController.h"

namespace {
constexpr double kJitter = 0.5;  // waits vary by up to half their mean either way
constexpr double kNoCeiling = std::numeric_limits<double>::infinity();

bool Pressable(const engine::Button* b) { return b && b->CanPress(); }
}  // namespace

AutoPlayer::AutoPlayer(AutoPlayPolicy policy) : policy_(policy), random_(policy.seed) {
  // The first look and the first tap come after one full, unjittered interval; a tap rate of zero
  // leaves its timer unused.
  untilLook_ = policy_.lookEvery;
  untilTap_ = policy_.tapsPerSecond > 0 ? 1 / policy_.tapsPerSecond : 0;
}

void AutoPlayer::Update() {
  const double dt = engine::Time::deltaTime();
  untilLook_ -= dt;
  if (untilLook_ <= 0) {
    Look();
    // The wait starts afresh instead of adding to what is left, so one long frame gives a single
    // look, not a burst to catch up.
    untilLook_ = Jittered(policy_.lookEvery);
  }
  // Returning here also keeps the division below from a zero rate.
  if (policy_.tapsPerSecond <= 0) return;
  untilTap_ -= dt;
  if (untilTap_ <= 0) {
    Tap();
    untilTap_ = Jittered(1 / policy_.tapsPerSecond);
  }
}

void AutoPlayer::Look() {
  GameManager* gm = Controller();
  const std::optional<FloorSnapshot> floor = OpenFloorSnapshot();
  if (!gm || !floor) return;
  // The order is the priority: each step that presses a button ends the look, so an open popup
  // comes before moving on, and moving on before spending.
  if (AnswerOfferPopup(*gm)) return;
  if (policy_.movesOn && MoveOn(*gm)) return;
  if (BuyCheapest(*gm, *floor)) return;
  TakeRewardedOffer(*gm);
}

bool AutoPlayer::AnswerOfferPopup(GameManager& gm) {
  const char* answer = TakesOffersNow() ? "Accept" : "Decline";
  for (const Boost& boost : gm.boosts) {
    engine::GameObject* tab = boost.tab;
    if (!tab || !tab->activeInHierarchy()) continue;
    std::vector<engine::Button*> buttons;
    tab->GetComponentsInChildren(buttons);
    for (engine::Button* b : buttons)
      if (Pressable(b) && b->gameObject().name() == answer) {
        Press(*b);
        return true;
      }
  }
  return false;
}

bool AutoPlayer::TakeRewardedOffer(GameManager& gm) {
  if (!TakesOffersNow()) return false;
  for (engine::Button* b : {gm.RewardOpButton, gm.RewardUpButton, gm.RewardStandButton})
    if (Pressable(b)) {
      Press(*b);
      return true;
    }
  for (const Boost& boost : gm.boosts) {
    engine::Button* b = boost.button ? boost.button->GetComponent<engine::Button>() : nullptr;
    if (Pressable(b)) {
      Press(*b);
      return true;
    }
  }
  return false;
}

// An empty std::function throws when called, so its presence is tested first.
bool AutoPlayer::TakesOffersNow() const { return policy_.takesRewardedOffers && adsReady_ && adsReady_(); }

bool AutoPlayer::MoveOn(GameManager& gm) {
  if (!Pressable(gm.NextMapButton)) return false;
  Press(*gm.NextMapButton);
  return true;
}

bool AutoPlayer::BuyCheapest(GameManager& gm, const FloorSnapshot& floor) {
  const double ceiling = SpendingCeiling(gm);
  const std::array<std::pair<engine::Button*, double>, 3> offers{{
      {gm.AddOpButton, floor.prices.worker},
      {gm.UpgradeButton, floor.prices.merge},
      {gm.AddStandButton, floor.prices.stand},
  }};
  engine::Button* best = nullptr;
  double bestPrice = 0;
  // The strict comparison lets the earlier offer win a tie. With a ceiling of 50 and prices 30, 20
  // and 80, all pressable, the merge at 20 is pressed.
  for (const auto& [button, price] : offers)
    if (Pressable(button) && price <= ceiling && (!best || price < bestPrice)) {
      best = button;
      bestPrice = price;
    }
  if (!best) return false;
  Press(*best);
  return true;
}

// The ceiling leaves money to build up for the next factory: at a share of 0.25 and an unlock
// price of 1000, purchases above 250 wait. It falls away once that factory is unlocked or when
// there is none.
double AutoPlayer::SpendingCeiling(const GameManager& gm) const {
  const bool hasNext = gm.levelSettings && gm.FactoryValue + 1 < static_cast<int>(gm.levelSettings->LevelOrder.size());
  const bool unlocked = gm.LastFactory() > gm.FactoryValue;
  // A negative index turns into a huge unsigned one, which the size test below catches before the
  // price is read.
  const size_t i = static_cast<size_t>(gm.FactoryValue);
  if (policy_.unlockShare >= 1 || !hasNext || unlocked || i >= gm.newMapPrice.size()) return kNoCeiling;
  return gm.newMapPrice[i] * policy_.unlockShare;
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
  // The search runs again on each tap until a collider is found, so a line that appears late is
  // still picked up.
  if (!tapArea_)
    if (auto* tap = engine::FindObjectOfType<TapController>())
      tapArea_.Reset(tap->gameObject().GetComponent<engine::Collider>());
  return tapArea_.get();
}

double AutoPlayer::Jittered(double mean) {
  // The factor lies between 0.5 and 1.5, so a mean of 2 seconds gives waits of 1 to 3. Looks and
  // taps draw from the same generator, so changing either rate shifts the waits of both.
  std::uniform_real_distribution<double> spread(1 - kJitter, 1 + kJitter);
  return mean * spread(random_);
}

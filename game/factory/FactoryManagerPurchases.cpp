// The factory's purchases: the six operations, price growth, the purchase buttons around an
// animation, the choice of merge slots and the animations that complete each purchase.
#include <algorithm>
#include <limits>
#include <string>

#include "game/factory/FactoryManager.h"
#include "game/factory/FloorFeedback.h"
#include "game/factory/FloorHost.h"
#include "game/factory/MergeAnimation.h"
#include "game/factory/MoneyText.h"
#include "game/guidance/TutorialManager.h"
#include "game/line/GameSounds.h"
#include "game/line/Limits.h"
#include "game/line/OperatorController.h"
#include "game/line/SlotManager.h"
#include "game/line/StandManager.h"
#include "game/line/TweenSteps.h"

namespace {
constexpr float kCameraMove = 0.4f;
constexpr float kPopScale = 1.4f;
constexpr MergeTiming kMergeTiming{.walk = 0.6f, .pop = 0.2f, .settle = 0.1f};
constexpr float kWorkerPop = 0.1f, kWorkerSettle = 0.1f;
// The stand animation runs under this time scale, so its two steps are given tiny lengths: at a
// scale of 0.1, 0.02 seconds of scaled time span 0.2 real seconds.
constexpr float kStandTimeScale = 0.1f;
constexpr float kStandPop = 0.02f, kStandSettle = 0.01f;

// The controller's purchase widgets, or none without a controller.
FloorHost::PurchaseWidgets WidgetsOf(const FloorHost* gm) { return gm ? gm->Widgets() : FloorHost::PurchaseWidgets{}; }

// A missing button or image is skipped, so callers can pass widgets straight from WidgetsOf
// without testing each one.
void SetButton(engine::Button* button, bool on, bool imageOn) {
  if (!button) return;
  button->SetEnabled(on);
  if (button->image) button->image->SetEnabled(imageOn);
}

// How the button reads to the player, beside whether it can be pressed.
void SetState(engine::Button* button, engine::ButtonState state) {
  if (button) button->SetState(state);
}

}  // namespace

// ---- the six operations -------------------------------------------------------------------

void FactoryManager::AddOperator() {
  // The paid and the free form of a purchase share one Do method, and the flag decides whether
  // money, price and price counter move. The checks for room and money sit inside that method, so
  // a request that had to wait is judged by the state when it runs, not when it was pressed.
  Buy([this] { DoAddOperator(true); });
}
void FactoryManager::AddFreeOperator() {
  Buy([this] { DoAddOperator(false); });
}
void FactoryManager::AddStand() {
  Buy([this] { DoAddStand(true); });
}
void FactoryManager::AddFreeStand() {
  Buy([this] { DoAddStand(false); });
}
void FactoryManager::Upgrade() {
  Buy([this] { DoUpgrade(true); });
}
void FactoryManager::UpgradeFree() {
  Buy([this] { DoUpgrade(false); });
}

void FactoryManager::Buy(std::function<void()> purchase) {
  // A floor that cannot run the animation would take the payment and place nothing.
  if (!gameObject().activeInHierarchy()) return;
  // The request may have to wait for a running purchase, which is why the animation routines end
  // with PurchaseEnded, on their early exit too.
  RunOrQueue(std::move(purchase));
}

// The busy mark is set before the routine starts, because the routine runs up to its first wait
// inside StartRoutine and may even finish there.
void FactoryManager::StartPurchase(engine::Routine routine) {
  PurchaseStarted(true);
  const engine::RoutineHandle h = StartRoutine(std::move(routine));
  // A started routine ends the purchase itself. The mark is taken back here when there is no
  // routine to do so and the purchase still counts as busy.
  if (!h && purchaseBusy()) PurchaseStarted(false);
}

// Tests the whole hierarchy, so a tutorial whose own flag is on but whose parent is hidden counts
// as not shown.
bool FactoryManager::TutorialShown() const { return tutorial && tutorial->gameObject().activeInHierarchy(); }

// The purchase started in this frame has written its goods already: the slots' new tiers (its
// animation's first step) or the raised StandValue. Its payment, or the record of its grant, goes
// into the same frame's commit, so that a stop at any frame finds both or neither.
void FactoryManager::SavePurchase(bool paid, const char* grantKey) {
  // A grant leaves no trace in the money, so it is counted under its own key per floor: factoryNum
  // 2 appends "2" to the key. At the largest int the count stays where it is instead of
  // overflowing.
  if (!paid) {
    const std::string key = grantKey + std::to_string(factoryNum);
    const int granted = engine::PlayerPrefs::GetInt(key);
    if (granted < std::numeric_limits<int>::max()) engine::PlayerPrefs::SetInt(key, granted + 1);
  }
  Save();
}

void FactoryManager::DoAddOperator(bool paid) {
  // The same test stands at the top of AddingOperator. It is made here first so that a full floor
  // ends the purchase before any money is taken.
  if (EmptySlot.empty() || !EmptySlot[0]->Operator()) return;
  // Two presses in one frame must not drive the money below zero.
  if (paid && money < _currentOpPrice) return;
  // These sizes do not include the worker being bought, since AddingOperator adds it to the list
  // when its animation ends. With three operators already placed the tap hint closes; with four,
  // the whole tutorial is hidden.
  if (OpActiveSlot().size() > 3 || OpMacActiveSlot().size() >= 2) {
    if (tutorial) tutorial->gameObject().SetActive(false);
  } else if (TutorialShown()) {
    tutorial->OpImageClose();
    if (OpActiveSlot().size() >= 3) tutorial->TapImageClose();
  }
  if (paid) {
    money -= _currentOpPrice;
    // The count goes up before the price grows, so NextOp sees this purchase included. A free
    // worker skips the block and leaves both the count and the next price alone.
    n = AddCount(n, 1);
    GrowOpPrice();
  }
  // The conditional picks the tally itself, not a copy, so the increment lands in paid_ or
  // granted_.
  ++(paid ? paid_ : granted_).workers;
  // Must come before SavePurchase: the routine's first step writes the slot's new type, and the
  // commit has to contain it together with the payment.
  StartPurchase(AddingOperator());
  SavePurchase(paid, kGrantedWorkersKey);
}

void FactoryManager::GrowOpPrice() {
  const double old = _currentOpPrice;
  _currentOpPrice = Ladder().NextOp(old, n);
  // The purchase's trace lines, by the floor's place among the four factories.
  if (factoryNum == 3 || factoryNum == 2) {
    engine::Log::Debug(factoryNum == 3 ? "LEVEL3" : "LEVEL2");
  } else if (factoryNum == 1) {
    engine::Log::Debug("_currentOpPrice0:" + DefaultDecimalText(old));
    engine::Log::Debug("LEVEL1");
    engine::Log::Debug("_currentOpPrice1:" + DefaultDecimalText(_currentOpPrice));
  }
}

void FactoryManager::DoAddStand(bool paid) {
  // StandValue is the index of the newest stand, so with four stands a value of 3 means all are
  // built. The size is cast before subtracting, so an empty list gives -1 and is refused instead
  // of wrapping to a huge number.
  if (StandValue >= static_cast<int>(Stand.size()) - 1) return;
  if (paid && money < _currentStandPrice) return;
  if (tutorial) tutorial->gameObject().SetActive(false);
  if (paid) {
    money -= _currentStandPrice;
    GrowStandPrice();
  }
  ++(paid ? paid_ : granted_).stands;
  BuildNextStand();
  SavePurchase(paid, kGrantedStandsKey);
}

void FactoryManager::GrowStandPrice() { _currentStandPrice = Ladder().NextStand(_currentStandPrice); }

// Puts the floor's state on the next stand and then starts its animation. StandValue has to be
// raised first, because AddingStand looks up its stand by it and SavePurchase stores the floor
// right after.
void FactoryManager::BuildNextStand() {
  if (StandManager* old = Stand[static_cast<size_t>(StandValue)]; old && old->Box) old->Box->SetActive(false);
  StandValue += 1;
  StandManager* stand = Stand[static_cast<size_t>(StandValue)];
  // The new stand's pieces take no collisions while it is being scaled; AddingStand turns these
  // colliders on again once it has settled.
  if (stand && stand->Stands)
    for (engine::Transform* piece : stand->Stands->children())
      if (auto* c = piece->gameObject().GetComponent<engine::Collider>()) c->SetEnabled(false);
  // SlotValue gives the index of the stand's first slot in Slot. With a value of 3 and a stand of
  // three slots, Slot[3] to Slot[5] become free for workers. Without an entry the start is the end
  // of Slot, so the loop adds nothing.
  const size_t first = static_cast<size_t>(StandValue) < SlotValue.size()
                           ? static_cast<size_t>(SlotValue[static_cast<size_t>(StandValue)])
                           : Slot.size();
  const size_t k = stand ? stand->Slot.size() : 0;
  for (size_t i = first; i < first + k && i < Slot.size(); ++i) EmptySlot.push_back(Slot[i]);
  if (_mainCam && static_cast<size_t>(StandValue) < PosCam2.size())
    tween::Move(_mainCam->transform(), PosCam2[static_cast<size_t>(StandValue)], kCameraMove);
  StartPurchase(AddingStand());
}

void FactoryManager::DoUpgrade(bool paid) {
  // The tier is looked up before the charge, so a request that finds nothing to merge ends without
  // cost. The same tier is handed to the routine, which picks the three slots.
  const Tier tier = MergeableTier();
  if (tier == Tier::None) return;
  if (paid && !(money > _currentUpPrice)) return;
  if (tier == Tier::Operator && TutorialShown()) {
    tutorial->MergeImageClose();
    tutorial->TapImageClose();
  }
  if (paid) {
    // Here the price grows before the count does, so NextUp works with the number of earlier paid
    // merges. This is the reverse of the worker purchase, and swapping the two lines would shift
    // the price ladder.
    money -= _currentUpPrice;
    GrowUpPrice();
    n1 = AddCount(n1, 1);
  }
  ++(paid ? paid_ : granted_).merges;
  StartPurchase(AddingMerged(tier));
  SavePurchase(paid, kGrantedMergesKey);
}

void FactoryManager::GrowUpPrice() { _currentUpPrice = Ladder().NextUp(_currentUpPrice, n1); }

// ---- price labels and buttons -------------------------------------------------------------

std::string FactoryManager::PriceLabel(double price) {
  // The largest unit is tested first: 2,500,000 fails the billion test, passes the million test
  // and is shown as 2.5 with an M. Amounts below 1000 get no letter.
  if (price >= 1e9) return "$" + OneDecimalText(price / 1e9) + "B";
  if (price >= 1e6) return "$" + OneDecimalText(price / 1e6) + "M";
  if (price >= 1e3) return "$" + OneDecimalText(price / 1e3) + "K";
  return "$" + OneDecimalText(price);
}

void FactoryManager::ButtonText(double price, engine::Text* text) {
  if (text) text->text = PriceLabel(price);
}

void FactoryManager::ButtonClose0() {
  if (!gameManager) return;
  const FloorHost::PurchaseWidgets w = gameManager->Widgets();
  if (w.UpTextObj) w.UpTextObj->SetActive(false);
  if (w.UpBack) w.UpBack->SetEnabled(false);
  SetButton(w.UpgradeButton, false, false);
  // The worker button loses its press but its image is left as it was. AddingOperator uses this
  // form, while ButtonClose goes on to switch the image off as well.
  if (w.AddOpButton) w.AddOpButton->SetEnabled(false);
  SetButton(w.AddStandButton, false, false);
}

void FactoryManager::ButtonClose() {
  ButtonClose0();
  SetButton(WidgetsOf(gameManager).AddOpButton, false, false);
}

void FactoryManager::ButtonOpen() {
  // The routines must clear progress before they call this, or the buttons would stay closed.
  if (progress) return;
  // RefreshButtons overwrites all three flags as it sets the buttons, so they are kept aside and
  // put back.
  const bool flags[] = {canBuyOp, canBuyStand, canBuyUp};
  RefreshButtons();
  // Only the frame update maintains the flags.
  canBuyOp = flags[0], canBuyStand = flags[1], canBuyUp = flags[2];
}

// For each button, availability is tested before money, so a full floor reads as Full even when
// the player is also short of money. A flag turns false just when money is the obstacle; with
// nothing to merge or no room left it is true although the button is off.
void FactoryManager::RefreshButtons() {
  const FloorHost::PurchaseWidgets w = WidgetsOf(gameManager);
  const bool mergePossible = MergeableTier() != Tier::None;
  // The merge text and its background follow the possibility of a merge, not its price, so the
  // player can see the cost while still saving for it.
  if (w.UpTextObj) w.UpTextObj->SetActive(mergePossible);
  if (w.UpBack) w.UpBack->SetEnabled(mergePossible);
  if (!mergePossible) {
    SetButton(w.UpgradeButton, false, false);
    SetState(w.UpgradeButton, engine::ButtonState::Idle);
    canBuyUp = true;
  } else if (money < _currentUpPrice) {
    SetButton(w.UpgradeButton, false, false);
    SetState(w.UpgradeButton, engine::ButtonState::Locked);
    canBuyUp = false;
  } else {
    SetButton(w.UpgradeButton, true, true);
    SetState(w.UpgradeButton, engine::ButtonState::Ready);
    canBuyUp = true;
    // The merge hint appears while no merged worker of the second list exists yet, and the worker
    // hint below while there are fewer than three operators, the number one merge takes.
    if (TutorialShown() && OpMacActiveSlot().empty()) tutorial->MergeImageOpen();
  }
  if (EmptySlot.empty()) {
    SetButton(w.AddOpButton, false, false);
    SetState(w.AddOpButton, engine::ButtonState::Full);
    canBuyOp = true;
  } else if (money < _currentOpPrice) {
    SetButton(w.AddOpButton, false, false);
    SetState(w.AddOpButton, engine::ButtonState::Locked);
    canBuyOp = false;
  } else {
    SetButton(w.AddOpButton, true, true);
    SetState(w.AddOpButton, engine::ButtonState::Ready);
    canBuyOp = true;
    if (TutorialShown() && OpActiveSlot().size() < 3) tutorial->OpImageOpen();
  }
  if (StandValue >= static_cast<int>(Stand.size()) - 1) {
    SetButton(w.AddStandButton, false, false);
    SetState(w.AddStandButton, engine::ButtonState::Full);
    canBuyStand = true;
  } else if (money < _currentStandPrice) {
    SetButton(w.AddStandButton, false, false);
    SetState(w.AddStandButton, engine::ButtonState::Locked);
    canBuyStand = false;
  } else {
    SetButton(w.AddStandButton, true, true);
    SetState(w.AddStandButton, engine::ButtonState::Ready);
    canBuyStand = true;
  }
}

// ---- purchase animations ------------------------------------------------------------------

engine::Routine FactoryManager::AddingMerged(Tier source) {
  // Runs as it is started, in the purchase's frame: the pick and the new codes go into its commit.
  SelectForMerge(source);
  // The order of the pick is turned round: the first chosen slot becomes slot2, which keeps the
  // merged worker, and the other two are emptied.
  SlotManager* const slot0 = CurrentSlot[2];
  SlotManager* const slot1 = CurrentSlot[1];
  SlotManager* const slot2 = CurrentSlot[0];
  const Tier target = NextTier(source);
  progress = progress2 = true;
  ButtonClose();
  // The new codes go into the purchase's own commit; the slots take them when the workers swap.
  slot0->SaveTypeAhead(Tier::None);
  slot1->SaveTypeAhead(Tier::None);
  slot2->SaveTypeAhead(target);
  // The callback copies the slot pointers, so it does not depend on CurrentSlot staying unchanged
  // during the animation. All three slots are cleared first, then slot2 takes the next tier.
  co_await MergeAnimation(source, slot0, slot1, slot2, kMergeTiming, [=] {  // at the swap
    for (SlotManager* s : {slot0, slot1, slot2}) {
      s->type = SlotCode(Tier::None);
      s->SaveType();
    }
    if (slot2->mergeParticle) slot2->mergeParticle->Play();
    slot2->type = SlotCode(target);
    slot2->SaveType();
  });

  if (OperatorController* merged = slot2->TierObject(target)) floor_feedback::ShowPurchased(merged->gameObject());
  RecordMerge(source, slot0, slot1, slot2);
  progress = progress2 = false;
  Save();
  ButtonOpen();
  PurchaseEnded();
}

engine::Routine FactoryManager::AddingOperator() {
  progress = true;
  ButtonClose0();
  // Leaving here must still clear progress and end the purchase, or both would stay set with no
  // animation running.
  if (EmptySlot.empty() || !EmptySlot[0]->Operator()) {
    progress = false;
    PurchaseEnded();
    co_return;
  }
  // Written before the first wait, so it is part of the commit made by SavePurchase. The live type
  // follows after the animation.
  EmptySlot[0]->SaveTypeAhead(Tier::Operator);
  EmptySlot[0]->Operator()->gameObject().SetActive(true);
  sounds::Play(sounds::kWorker);
  co_await ScaleThenWait(&EmptySlot[0]->Operator()->transform(), engine::Vec3(kPopScale), kWorkerPop);

  co_await ScaleThenWait(&EmptySlot[0]->Operator()->transform(), engine::Vec3(1), kWorkerSettle);
  floor_feedback::ShowPurchased(EmptySlot[0]->Operator()->gameObject());

  // The pointer is taken before the erase, which moves the next free slot to the front. The slot
  // changes lists only now, so during the animation it still counts as empty.
  SlotManager* slot = EmptySlot[0];
  slot->type = SlotCode(Tier::Operator);
  slot->SaveType();
  OpActiveSlot().push_back(slot);
  EmptySlot.erase(EmptySlot.begin());
  progress = false;
  OpCount() += 1;
  Save();
  ButtonOpen();
  PurchaseEnded();
}

engine::Routine FactoryManager::AddingStand() {
  StandManager* stand = Stand[static_cast<size_t>(StandValue)];
  progress = true;
  {
    // Ends before the next queued purchase starts, and with the routine if it is cut short.
    const engine::TimeScaleScope slowMotion(kStandTimeScale);
    ButtonClose();
    stand->gameObject().SetActive(true);
    sounds::Play(sounds::kStand);
    co_await ScaleThenWait(&stand->transform(), engine::Vec3(kPopScale), kStandPop);

    co_await ScaleThenWait(&stand->transform(), engine::Vec3(1), kStandSettle);
    floor_feedback::ShowPurchased(stand->gameObject());

    if (stand->Stands)
      for (engine::Transform* piece : stand->Stands->children())
        if (auto* c = piece->gameObject().GetComponent<engine::Collider>()) c->SetEnabled(true);
    progress = false;
  }
  Save();
  ButtonOpen();
  PurchaseEnded();
}

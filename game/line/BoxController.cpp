// The box's label, its payout sequence when a box is closed and the label pulse.
#include "game/line/BoxController.h"

#include <cstdint>
#include <string>

#include "game/line/GameSounds.h"
#include "game/line/Limits.h"
#include "game/line/RunTally.h"
#include "game/line/TweenSteps.h"

namespace {
// Roles of the visual root's children.
constexpr int kReplacementBox = 0;
constexpr int kFilledBox = 1;
constexpr int kIdleBoxA = 2;
constexpr int kIdleBoxB = 3;
constexpr int kLabelHolder = 4;
constexpr float kReplacementDepth = 50;  // the replacement box rests this far below the box
constexpr double kFillDelay = 0.2;
constexpr float kFlyTime = 0.2f;
constexpr double kFillAnimation = 1.0;
constexpr double kAfterPayout = 1.4;
constexpr float kPulseScale = 1.4f;
constexpr float kPulseUp = 0.2f;
constexpr float kPulseDown = 0.1f;

void SetActive(engine::Transform* t, bool on) {
  if (t) t->gameObject().SetActive(on);
}
}  // namespace

void BoxController::Start() {
  gameManager = LineHost::Current();
  engine::Camera* cam = engine::Camera::main();
  if (cam && cam->transform().childCount() > 1) screenAnchor_ = cam->transform().GetChild(1);
  ShowLabel();
}

void BoxController::Update() { ShowLabel(); }

void BoxController::Filled() {
  // The payout runs on the factory: a box switched off by a new stand still pays what it closed.
  LineFloor* f = FloorOf(gameManager);
  engine::Component& host = f && f->FloorComponent().gameObject().activeInHierarchy() ? f->FloorComponent() : *this;
  host.StartRoutine(Fill());
  // The pulse only concerns the label, so it stays on the box and is not needed for the payout.
  StartRoutine(Inflating());
}

void BoxController::Inflate() { StartRoutine(Inflating()); }

// Gives nullptr when the box has no visual root or the root has too few children, so callers must
// test the result.
engine::Transform* BoxController::Part(int index) const {
  if (transform().childCount() == 0) return nullptr;
  engine::Transform* root = transform().GetChild(0);
  return index < root->childCount() ? root->GetChild(index) : nullptr;
}

engine::Text* BoxController::Label() const {
  engine::Transform* holder = Part(kLabelHolder);
  if (!holder || holder->childCount() == 0) return nullptr;
  return holder->GetChild(0)->gameObject().GetComponent<engine::Text>();
}

void BoxController::ShowLabel() {
  LineFloor* floor = FloorOf(gameManager);
  if (!floor) return;
  const LineFloor::State f = floor->LineState();
  // Runs every frame, so the text is rebuilt only when the count or the capacity differs from what
  // was last written.
  if (f.productBoxCount == shownCount_ && f.boxCapacity == shownCapacity_) return;
  engine::Text* label = Label();
  if (!label) return;
  // Recorded only once a label is found; otherwise a missing label would be taken as written and
  // not tried again.
  shownCount_ = f.productBoxCount;
  shownCapacity_ = f.boxCapacity;
  // The count is a float; the cast drops the decimals, giving "7/10" instead of "7.000000/10".
  label->text = std::to_string(static_cast<int64_t>(shownCount_)) + "/" + std::to_string(shownCapacity_);
}

// The waits before the payment add up to 0.2 + 0.2 + 1.0 = 1.4 s; another 1.4 s later the parts
// are put back, so the sequence takes about 2.8 s.
engine::Routine BoxController::Fill() {
  co_await engine::WaitSeconds(kFillDelay);
  engine::Transform* replacement = Part(kReplacementBox);
  engine::Transform* filled = Part(kFilledBox);
  SetActive(filled, true);
  SetActive(replacement, true);
  SetActive(Part(kIdleBoxA), false);
  SetActive(Part(kIdleBoxB), false);
  // The root needs no check of its own: Part returns a replacement only when child 0 exists.
  if (replacement) tween::Move(*replacement, transform().GetChild(0)->position(), kFlyTime);
  if (filled) {
    // Without a screen anchor the filled box still grows to animSize, but stays where it is.
    if (screenAnchor_) tween::Move(*filled, screenAnchor_->position(), kFlyTime);
    tween::Scale(*filled, engine::Vec3(animSize), kFlyTime);
  }
  co_await engine::WaitSeconds(kFlyTime);
  if (auto* anim = filled ? filled->gameObject().GetComponent<engine::Animator>() : nullptr) anim->SetTrigger("Fill");
  co_await engine::WaitSeconds(kFillAnimation);
  if (filled && filled->childCount() > 0)
    if (auto* burst = filled->GetChild(0)->gameObject().GetComponent<engine::ParticleSystem>()) burst->Play();
  // Does not depend on the visual parts, so a box lacking them still pays. A capacity of 12 at
  // multiplier 1.5 pays 18.
  if (LineFloor* floor = FloorOf(gameManager)) {
    // Read now: the capacity has grown already and the multiplier is the latest product's.
    const LineFloor::State f = floor->LineState();
    const double pay = static_cast<double>(f.boxCapacity) * static_cast<double>(f.boxMultp);
    f.money = AddMoney(f.money, pay);
    RunTally::Earned(pay, RunTally::Source::Boxes);
    sounds::Play(sounds::kBox);
    floor->ShowBoxPay(transform().position(), pay);
  }
  co_await engine::WaitSeconds(kAfterPayout);
  // Both moving boxes are hidden before they are put back, so their jump home is not seen.
  SetActive(filled, false);
  SetActive(replacement, false);
  // Read after the waits, so the parts return to where the box stands now, even if it has moved
  // since the sequence began.
  const engine::Vec3 home = transform().position();
  if (filled) {
    filled->SetLocalScale(engine::Vec3(1));
    filled->SetPosition(home);
  }
  // Back below the box, from where the next Fill raises it again.
  if (replacement) replacement->SetPosition(home - engine::Vec3(0, kReplacementDepth, 0));
  SetActive(Part(kIdleBoxA), true);
  SetActive(Part(kIdleBoxB), true);
}

// Label scale targets are 1.4 over 0.2 s, then 1 over 0.1 s; the second step must follow or the
// label would stay enlarged.
engine::Routine BoxController::Inflating() {
  engine::Text* label = Label();
  engine::Transform* t = label ? &label->transform() : nullptr;
  co_await ScaleThenWait(t, engine::Vec3(kPulseScale), kPulseUp);
  co_await ScaleThenWait(t, engine::Vec3(1), kPulseDown);
}

void BoxController::VisitRefs(engine::CloneMap& map) {
  map(animator);
  map(boxText);
}

// Travel, processing by workers and the fall into the box of one product.
#include "game/line/ProductController.h"

#include <algorithm>

#include "game/line/Limits.h"
#include "game/line/OperatorController.h"
#include "game/line/RunTally.h"
#include "game/line/TweenSteps.h"

namespace {
constexpr float kTrailTime = 0.15f;      // trail length while the line runs fast
constexpr float kTrailFadeRate = 10;     // fraction of the trail dropped per second otherwise
constexpr float kFallSpeedFactor = 2;    // a falling product runs at twice its last speed
constexpr double kBlockNoChange = 0.08;  // Upgrading0
// Upgrading and UpgradingUp: the same steps, the fast kind shorter.
constexpr ProductController::FormLift kNormalLift{
    .pause = 0.04, .swell = 0.08f, .settle = 0.08f, .enablesCollider = false};
constexpr ProductController::FormLift kFastLift{
    .pause = 0.02, .swell = 0.02f, .settle = 0.01f, .enablesCollider = true};
constexpr float kPopTime = 0.02f;  // the new form pops to 1.5 x its rest scale
constexpr float kPopFactor = 1.5f;
const engine::Vec3 kSwellScale{2, 2, 2};
constexpr double kFallCheck1 = 0.5;  // Falling: box checks after 0.5 s and 1 s, end at 1.2 s
constexpr double kFallCheck2 = 0.5;
constexpr double kFallEnd = 0.2;

const engine::Tag& BoxTag() {
  static const engine::Tag tag("Box");
  return tag;
}

// Form i of a template that may have fewer forms than the seven the line expects.
engine::Transform* FormAt(const std::vector<engine::Transform*>& forms, int i) {
  return i >= 0 && i < static_cast<int>(forms.size()) ? forms[static_cast<size_t>(i)] : nullptr;
}
}  // namespace

void ProductController::Start() {
  gameManager = LineHost::Current();
  RunTally::ProductSpawned();
  const LineFloor* f = FloorOf(gameManager);
  const LineEconomy* e = f ? f->Economy() : nullptr;
  if (!e) return;
  const std::vector<int>& payment = e->Payment();
  for (size_t i = 0; i < Payment.size() && i < payment.size(); ++i) Payment[i] = payment[i];
  PaymentMultp = e->PaymentMultiplier();
  speedUp = e->SpeedUp();
  speedDown = e->SpeedDown();
}

void ProductController::Update() {
  LineFloor* f = FloorOf(gameManager);
  const LineEconomy* e = f ? f->Economy() : nullptr;
  if (!e) return;
  const float dt = engine::Time::deltaTime();
  const LineBoosts& boosts = LineBoosts::Of();  // a look along the world's shared state: once a frame
  PaymentMultp = e->PaymentMultiplier() * boosts.RewardPriceMultp;
  engine::Transform& t = transform();
  engine::Vec3 p = t.localPosition();
  if (falling) {
    const float step = kFallSpeedFactor * speed * dt;
    t.SetLocalPosition({p.x, p.y - step, p.z - step});
    return;
  }
  p.z -= speed * dt;
  t.SetLocalPosition(p);
  if (f->LineState().tapSpeed > 1) {
    speed = speedUp * boosts.RewardSpeedMultp;
    if (_trail) _trail->time = kTrailTime;
    return;
  }
  speed = speedDown * boosts.RewardSpeedMultp;
  if (!_trail) return;
  if (gameManager->SpeedMultiplier() == 2)
    _trail->time = kTrailTime;
  else
    _trail->time -= _trail->time * std::min(kTrailFadeRate * dt, 1.0f);
}

void ProductController::OnTriggerEnter(engine::Collider& other) {
  const engine::Tag tag = other.gameObject().tag();
  const Tier tier = TierOfTag(tag);
  if (tier != Tier::None && !upgrading) Process(tier, other);
  if (tag == BoxTag()) StartRoutine(Falling(&other.gameObject()));
}

void ProductController::Process(Tier tier, engine::Collider& worker) {
  LineFloor* floor = FloorOf(gameManager);
  if (!floor) return;
  const LineFloor::State f = floor->LineState();
  upgrading = true;
  const int k = PayIndex(tier);
  const int base = k < static_cast<int>(Payment.size()) ? Payment[static_cast<size_t>(k)] : 0;
  const double pay = PaymentMultp * base;
  currentPayment = pay;
  f.money = AddMoney(f.money, pay);
  RunTally::Earned(pay, RunTally::Source::Workers);
  if (auto* op = worker.gameObject().GetComponent<OperatorController>()) {
    op->currentPayment = pay;
    op->Product();
  }
  // Taps make the first five tiers fast from a tap speed of 1; Termal needs it above 1.
  const bool tapFast = tier != TopTier() ? f.tapSpeed >= 1 : f.tapSpeed > 1;
  const int form = InfoOf(tier).productForm;
  // The fast lift while taps are fast or the speed boost runs.
  if (currentForm >= form)
    StartRoutine(Upgrading0());
  else if (tapFast || LineBoosts::Of().RewardSpeedMultp == 2)
    StartRoutine(UpgradingUp(form));
  else
    StartRoutine(Upgrading(form));
}

void ProductController::ShowForm(int i) {
  if (engine::Transform* old = FormAt(Form, currentForm)) old->gameObject().SetActive(false);
  currentForm = i;
  if (engine::Transform* shown = FormAt(Form, i)) shown->gameObject().SetActive(true);
}

engine::Routine ProductController::Upgrading0() {
  co_await engine::WaitSeconds(kBlockNoChange);
  upgrading = false;
}

engine::Routine ProductController::Upgrading(int i) { return LiftForm(i, kNormalLift); }
engine::Routine ProductController::UpgradingUp(int i) { return LiftForm(i, kFastLift); }

engine::Routine ProductController::LiftForm(int i, const FormLift& lift) {
  const engine::Vec3 rest = Scale.empty() ? engine::Vec3(1) : Scale[0];
  co_await engine::WaitSeconds(lift.pause);
  co_await ScaleThenWait(FormAt(Form, currentForm), kSwellScale, lift.swell);
  upgrading = false;
  ShowForm(i);
  engine::Transform* shown = FormAt(Form, i);
  co_await ScaleThenWait(shown, rest * kPopFactor, kPopTime);
  if (lift.enablesCollider)
    if (auto* c = gameObject().GetComponent<engine::Collider>()) c->SetEnabled(true);
  co_await ScaleThenWait(shown, rest, lift.settle);
}

engine::Routine ProductController::Falling(engine::GameObject* other) {
  const engine::Ref<engine::GameObject> box(other);
  const auto boxGone = [&box] { return !box || !box->activeInHierarchy(); };
  falling = true;
  co_await engine::WaitSeconds(kFallCheck1);
  // A box switched off meanwhile (a newer stand was bought) takes the product with it.
  if (boxGone()) gameObject().SetActive(false);
  if (auto* body = gameObject().GetComponent<engine::Rigidbody>()) body->isKinematic = false;
  co_await engine::WaitSeconds(kFallCheck2);
  if (boxGone()) gameObject().SetActive(false);
  if (auto* body = gameObject().GetComponent<engine::Rigidbody>()) body->isKinematic = false;
  co_await engine::WaitSeconds(kFallEnd);
  // Still here: it missed the finish trigger and would fall for ever, so it leaves the scene.
  engine::Destroy(gameObject());
}

void ProductController::VisitRefs(engine::CloneMap& map) {
  map(Form);
  map(_enter);
  map(_trail);
}

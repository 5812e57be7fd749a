// Worker start (model, animator, money effects) and the work reaction to a processed product.
#include "game/line/OperatorController.h"

#include "game/line/TierIntroduction.h"

namespace {
constexpr float kParticleScalePerCameraSize = 0.06f;  // effect scale per unit of camera size
constexpr int kAlternativeModelFactory = 3;           // the factory that shows OpObj1

// Tries the floor's camera, then the engine's main camera, and falls back to size 1 when there is
// neither.
float CameraSize() {
  const LineFloor* f = FloorOf(LineHost::Current());
  if (f && f->MainCamera()) return f->MainCamera()->orthographicSize;
  engine::Camera* cam = engine::Camera::main();
  return cam ? cam->orthographicSize : 1.0f;
}
}  // namespace

const char* OperatorController::WorkTrigger() {
  const int set = (fast() ? 1 : 0) + (tapFast() ? 1 : 0);
  return set == 0 ? "Working" : (set == 1 ? "Working1" : "Working2");
}

void OperatorController::Start() {
  pFirst = transform().localPosition();
  opTransform = &transform();
  const LineFloor* f = FloorOf(LineHost::Current());
  // The model is swapped before it is activated and its animator fetched, so Product() drives the
  // model on show. FactoryNum() is the template's number; SwitchParticle() goes by the play order
  // instead.
  if (f && f->FactoryNum() == kAlternativeModelFactory && OpObj1) OpObj = OpObj1;
  if (OpObj) {
    OpObj->SetActive(true);
    animator = OpObj->GetComponent<engine::Animator>();
  }
  // Must run before ScaleParticles(), which multiplies the base scales recorded here.
  SwitchParticle();
  ScaleParticles();
  IntroduceTier(TierOfTag(gameObject().tag()), transform().position());
}

// Without a host the index is -1, which matches no case, so no effect is made. Otherwise the
// remainder picks the lists: index 5 gives 1 and the L2 pair, index 6 gives 2 and the L1 pair.
void OperatorController::SwitchParticle() {
  const LineHost* host = LineHost::Current();
  const int factory = host ? host->FactoryIndex() : -1;
  const std::vector<engine::GameObject*>* single = nullptr;
  const std::vector<engine::GameObject*>* doubled = nullptr;
  // Four looks of money effect; factories past the fourth take them again in turn.
  switch (factory < 0 ? factory : factory % 4) {
    case 0: single = &MoneyParticlesX1L0, doubled = &MoneyParticlesX2L0; break;
    case 1: single = &MoneyParticlesX1L2, doubled = &MoneyParticlesX2L2; break;
    case 2: single = &MoneyParticlesX1L1, doubled = &MoneyParticlesX2L1; break;
    case 3: single = &MoneyParticlesX1L3, doubled = &MoneyParticlesX2L3; break;
    default: break;
  }
  const auto at = [this](const std::vector<engine::GameObject*>* list) -> engine::GameObject* {
    if (!list || opType < 0 || opType >= static_cast<int>(list->size())) return nullptr;
    return (*list)[static_cast<size_t>(opType)];
  };
  engine::GameObject* first = at(single);
  engine::GameObject* second = at(doubled);
  // Both templates are needed: if either is missing, neither is instantiated.
  if (first && second) {
    const engine::Vec3 pos = transform().position() + _particlePos;
    const engine::Quat rot = engine::QuatFromEuler({-90, 0, 0});
    auto place = [&](engine::GameObject& original) -> engine::ParticleSystem* {
      engine::GameObject& made = engine::World::Current().Instantiate(original, pos, rot, &transform());
      // Set again as a local position, so that the offset follows the worker's rotation and scale,
      // which the world sum above ignores.
      made.transform().SetLocalPosition(_particlePos);
      return made.GetComponentInChildren<engine::ParticleSystem>(true);
    };
    moneyParticle = place(*first);
    moneyParticle2 = place(*second);
  }
  if (moneyParticle) partScale0 = moneyParticle->transform().localScale();
  if (moneyParticle2) partScale1 = moneyParticle2->transform().localScale();
}

// Each call starts from the recorded base scales, so repeated calls do not compound: a camera size
// of 5 gives 5 x 0.06 = 0.3 of the base.
void OperatorController::ScaleParticles() {
  const float s = CameraSize() * kParticleScalePerCameraSize;
  if (moneyParticle) moneyParticle->transform().SetLocalScale(partScale0 * s);
  if (moneyParticle2) moneyParticle2->transform().SetLocalScale(partScale1 * s);
}

void OperatorController::Product() {
  animString = WorkTrigger();
  if (animator) {
    animator->SetTrigger(animString);
    animator->SetTrigger("Idle");
  }
  // Repeated for each product because the camera size may have changed since the last one.
  ScaleParticles();
  if (engine::ParticleSystem* p = doublePay() ? moneyParticle2 : moneyParticle) p->Play();
  // The pay is only shown here: ProductController::Process has already added it to the wallet.
  if (LineFloor* f = FloorOf(LineHost::Current())) {
    f->MoneyInflate();
    f->ShowWorkerPay(transform().position(), currentPayment);
  }
}

void OperatorController::VisitRefs(engine::CloneMap& map) {
  map(opTransform);
  map(OpObj);
  map(OpObj1);
  map(animator);
  map(animator1);
  map(_money);
  map(moneyText);
  map(moneyParticle);
  map(moneyParticle2);
}

// A worker object of one tier on a slot: plays its work animation and money effect each time a
// product passes it. The three statics are the boost and tap flags the whole line reads.
#pragma once

#include <string>
#include <vector>

#include "game/line/LineContext.h"
#include "platform/engine.h"

class OperatorController : public engine::ComponentOf<OperatorController> {
 public:
  void Start() override;
  // Work animation and money effect; the product has written currentPayment first.
  void Product();
  // "Working", "Working1" or "Working2" by how many of fast and tapFast are set.
  static const char* WorkTrigger();
  void VisitRefs(engine::CloneMap& map) override;

  engine::Vec3 pFirst{0, 0, 0};                      // local position at start; merges put the worker back here
  engine::Transform* opTransform = nullptr;          // own transform, taken at start
  int OpPayment = 0, FormValue = 0, CurPayment = 0;  // template values; no operation reads them
  engine::GameObject* OpObj = nullptr;               // the model shown
  engine::GameObject* OpObj1 = nullptr;              // alternative model for the factory numbered 3
  engine::Animator* animator = nullptr;              // the shown model's animator, taken at start
  engine::Animator* animator1 = nullptr;             // no behaviour
  // pay label settings; no operation reads them
  engine::GameObject* _money = nullptr;
  engine::Text* moneyText = nullptr;
  float y0 = 0, y1 = 0;
  engine::Vec3 _moneyPos{0, 0, 0}, _moneyRot{0, 0, 0};
  double currentPayment = 0;                         // pay of the last product processed here
  engine::ParticleSystem* moneyParticle = nullptr;   // single-pay effect
  engine::ParticleSystem* moneyParticle2 = nullptr;  // double-pay effect
  engine::Vec3 moneySize{1, 1, 1};                   // no behaviour
  int i = 0;                                         // no behaviour
  std::string animString;                            // work trigger fired last
  bool version2 = false;                             // no behaviour
  // money effect templates: X1 single pay, X2 double pay, L0-L3 effect sets, indexed by opType
  std::vector<engine::GameObject*> MoneyParticlesX1L0, MoneyParticlesX2L0;
  std::vector<engine::GameObject*> MoneyParticlesX1L1, MoneyParticlesX2L1;
  std::vector<engine::GameObject*> MoneyParticlesX1L2, MoneyParticlesX2L2;
  std::vector<engine::GameObject*> MoneyParticlesX1L3, MoneyParticlesX2L3;
  engine::Vec3 _particlePos{0, 0, 0};                     // local offset of the money effects
  int opType = 0;                                         // index into the effect template arrays
  engine::Vec3 partScale0{1, 1, 1}, partScale1{1, 1, 1};  // base scales of the two effects

  // The worker flags, kept in LineBoosts where the controller and the floor publish them.
  static bool& fast() { return LineBoosts::Of().fast; }            // speed boost running
  static bool& tapFast() { return LineBoosts::Of().tapFast; }      // heavy tapping (factory tap speed above 2)
  static bool& doublePay() { return LineBoosts::Of().doublePay; }  // double-pay boost running

 private:
  // Instantiates this factory's pair of money effects as children.
  void SwitchParticle();
  // Scales both effects by the main camera's current size.
  void ScaleParticles();
};

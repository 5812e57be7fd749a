// A product riding the line: moves along its parent's -Z every frame, is processed by each worker
// it touches (pay, form lift, short block) and falls once it reaches the last stand's box.
#pragma once

#include <vector>

#include "game/line/LineContext.h"
#include "game/line/Tier.h"
#include "platform/engine.h"

class ProductController : public engine::ComponentOf<ProductController> {
 public:
  void Start() override;   // copies pay and speeds from the economy
  void Update() override;  // pay multiplier, travel, speed and trail
  // A worker tag processes the product (one at a time); the box tag makes it fall.
  void OnTriggerEnter(engine::Collider& other) override;
  void VisitRefs(engine::CloneMap& map) override;

  // What the normal and the fast processing that lifts the form differ in.
  struct FormLift {
    double pause;          // before the current form swells
    float swell;           // the current form swells to twice its size
    float settle;          // the new form, having popped, settles to its rest scale
    bool enablesCollider;  // switches the product's collider on as the new form settles
  };

  std::vector<engine::Transform*> Form;              // visual forms 0..6; only Form[currentForm] is shown
  engine::Transform* _enter = nullptr;               // no behaviour
  int currentForm = 0;                               // after processing by a tier at least its productForm
  std::vector<engine::Vec3> Scale{engine::Vec3(1)};  // resting scale; only entry 0 is used
  float speed = 0;                                   // travel speed of the last frame
  float speedUp = 0;                                 // travel speed while the player taps
  float speedDown = 0;                               // normal travel speed
  bool falling = false;                              // dropped into a box; never clears
  engine::TrailRenderer* _trail = nullptr;           // motion trail
  std::vector<int> Payment = std::vector<int>(static_cast<size_t>(TierCount()), 0);  // pay per tier, set at start
  double PaymentMultp = 1;          // economy multiplier x double-pay multiplier
  double currentPayment = 0;        // pay of the last processing
  bool upgrading = false;           // a processing runs; workers are ignored meanwhile
  LineHost* gameManager = nullptr;  // the game controller, taken at start

 private:
  // Starts the processing by a worker of the tier on `worker` (the worker object's collider).
  void Process(Tier tier, engine::Collider& worker);
  // Hides the current form, makes i current and shows Form[i].
  void ShowForm(int i);
  engine::Routine Upgrading0();
  engine::Routine Upgrading(int i);
  engine::Routine UpgradingUp(int i);
  // Swells the current form, shows form i in its place and pops and settles it.
  engine::Routine LiftForm(int i, const FormLift& lift);
  engine::Routine Falling(engine::GameObject* other);
};

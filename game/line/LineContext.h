// Everything the parts of the production line work against that lives above the line, as small
// interfaces owned here, so that the line includes nothing of the floor or the controller:
//   LineHost        the game controller; names the floor the line runs on now
//   LineFloor       that floor: its speeds, wallet and box, and what the parts ask of it
//   LineEconomy     that floor's economy values
//   VibrationSwitch the setting that lets taps vibrate the device
//   LineBoosts      the boost multipliers and worker flags, published by the controller and floor
// The parts take their host at start and reach the floor through it:
//   gameManager = LineHost::Current();
//   if (LineFloor* f = FloorOf(gameManager)) f->LineState().tapSpeed += 1;
// The host is never part of a tree that is cloned, so a part's VisitRefs leaves it alone.
#pragma once

#include <vector>

#include "platform/engine.h"

class SlotManager;

// The economy values of a floor that the line reads (the floor's economy holder implements it).
class LineEconomy {
 public:
  virtual const std::vector<int>& Payment() const = 0;  // pay per processing, by the tier's pay index
  virtual double PaymentMultiplier() const = 0;         // on the pay of every processing
  virtual float SpeedDown() const = 0;                  // product travel speed
  virtual float SpeedUp() const = 0;                    // product travel speed while the player taps
  virtual float TurnTime() const = 0;                   // slide onto a stand piece's centre line
  virtual float ProductSpeedUp() const = 0;             // spawn interval right after a tap

 protected:
  ~LineEconomy() = default;
};

// The floor a line runs on, as the line's parts see it (the factory floor implements it).
class LineFloor {
 public:
  // The floor's fields that the parts read and change, by reference: the floor's fields of the
  // same names.
  struct State {
    float& tapSpeed;         // taps raise it; the floor lets it decay
    float& productSpeed;     // seconds between two spawns; a tap shortens it
    double& money;           // the wallet that workers and boxes pay into
    float& productBoxCount;  // products in the box being filled
    int& boxCapacity;        // products the box holds
    int& x;                  // the last growth step of the capacity
    int& boxMultp;           // the box's pay multiplier, from the form of its latest product
    bool storesBox;          // the box's capacity and step are saved
  };
  virtual State LineState() = 0;
  // Which factory (0 to 3) the floor's template is.
  virtual int FactoryNum() const = 0;
  // The floor's economy values, or nullptr while it has no economy holder.
  virtual const LineEconomy* Economy() const = 0;
  // The camera whose size the money effects follow, or nullptr.
  virtual engine::Camera* MainCamera() const = 0;
  // The money icon pulse, for every processed product.
  virtual void MoneyInflate() = 0;
  // A slot of the template's Operators that an earlier run emptied: the floor counts it free.
  virtual void SlotFoundEmpty(SlotManager& slot) = 0;
  // The floor's own component; the box's payout runs on it.
  virtual engine::Component& FloorComponent() = 0;
  // Shows a payment where it happened: a worker at `at` was paid `pay`, or a closed box at `at`
  // paid `pay`. Presentation only; a floor that shows nothing leaves them empty.
  virtual void ShowWorkerPay(engine::Vec3 /*at*/, double /*pay*/) {}
  virtual void ShowBoxPay(engine::Vec3 /*at*/, double /*pay*/) {}

 protected:
  ~LineFloor() = default;
};

// The game controller as the line's parts see it (GameManager implements it).
class LineHost {
 public:
  // The floor the line runs on: the controller's current factory, or nullptr.
  virtual LineFloor* CurrentFloor() const = 0;
  // The position of the current factory in the play order (the controller's FactoryValue).
  virtual int FactoryIndex() const = 0;
  // The controller's own speed boost multiplier (rewardSpeedMultp): 1, or 2 while the boost runs.
  virtual float SpeedMultiplier() const = 0;

  // The current world's running controller (GameManager::Instance()), or nullptr; the controller
  // sets itself when it wakes and clears itself when it goes.
  static LineHost* Current() { return engine::Shared<CurrentHost>().host; }
  static void SetCurrent(LineHost* host) { engine::Shared<CurrentHost>().host = host; }

 protected:
  ~LineHost() = default;

 private:
  struct CurrentHost {
    LineHost* host = nullptr;
  };
};

// The floor of a host, or nullptr: the one way the parts reach their floor.
inline LineFloor* FloorOf(const LineHost* host) { return host ? host->CurrentFloor() : nullptr; }

// The setting that lets taps on the line vibrate the device (the level group's vibrationOn).
class VibrationSwitch {
 public:
  virtual bool VibrationOn() const = 0;

 protected:
  ~VibrationSwitch() = default;
};

// The boost multipliers and worker flags every part of the line reads, one set per world. The
// controller publishes the multipliers every frame and sets fast and doublePay while its boosts
// run; the floor sets tapFast every frame; the entry machine latches its own two flags from them.
// The game calls them GameManager::RewardSpeedMultp() and RewardPriceMultp(),
// OperatorController::fast(), tapFast() and doublePay() and EnterMachineController::fast() and
// tapFast(), names that refer to these.
struct LineBoosts {
  float RewardSpeedMultp = 1;   // 2 during the speed boost
  float RewardPriceMultp = 1;   // 2 during the double-pay boost
  bool fast = false;            // the speed boost runs
  bool tapFast = false;         // heavy tapping: the floor's tap speed is above 2
  bool doublePay = false;       // the double-pay boost runs
  bool machineFast = false;     // the entry machine's latch of fast
  bool machineTapFast = false;  // and of tapFast

  // The current world's set.
  static LineBoosts& Of() { return engine::Shared<LineBoosts>(); }
};

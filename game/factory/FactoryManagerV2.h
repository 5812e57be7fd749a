// The alternate factory floor: a fresh floor every start, integer prices grown by one shared
// counter, and worker and merge purchases queued and carried out one animation at a time.
#pragma once

#include <vector>

#include "game/factory/FloorCore.h"
#include "game/factory/FloorSnapshot.h"
#include "platform/engine.h"

class EconomyManager;
struct EconomyValues;
class FactoryManager;
class OperatorController;
class SlotManager;
class StandManager;

class FactoryManagerV2 : public engine::ComponentOf<FactoryManagerV2>, public FloorCore {
 public:
  void Start() override;   // camera, spawning, first stand's slots, prices and capacities
  void Update() override;  // zoom, speeds, buttons, then the queued purchases

  // bound to the alternate scene's controls
  void AddOperator();   // pays and queues one worker
  void AddOperator2();  // places a worker at once, unpaid
  void Upgrade();       // queues one merge request
  void Upgrade2();      // carries out one merge if a tier has three workers
  void AddStand();

  // Money, prices, workers, stands and this floor's purchases, for readers outside the game.
  FloorSnapshot Snapshot() const;

  // The scene's economy holder: the price coefficients (opVar1, opVar2, upVar1, upVar2) and the
  // queue capacities (opClickCapacity, upClickCapacity) are read from it.
  EconomyManager* economy = nullptr;
  const EconomyValues& Settings() const;  // empty values while there is no holder
  // The switched-off template floor the line's parts work against: products pay into it, taps
  // land on it, and belts and products read its tap speed, which this floor lets relax every
  // frame. Its speeds never become this floor's: taps do not change this floor's spawning.
  FactoryManager* line = nullptr;

  void VisitRefs(engine::CloneMap& map) override;

  std::vector<engine::Vec3> PosCam;   // not read
  std::vector<engine::Vec3> PosCam2;  // camera position per StandValue
  std::vector<engine::Vec3> RotCam;   // camera Euler angles (degrees) per StandValue, used at start
  engine::Camera* _mainCam = nullptr;
  std::vector<float> _camSize;        // orthographic size per StandValue
  std::vector<OperatorController*> Operator, OpMachine, OpLaser, OpHexa, OpPress, OpTermal;  // not read
  // Stand, Slot (entries 0-2 become the first stand's at start), CurrentSlot, EmptySlot,
  // StandValue, SlotValue, the tier lists and the money: FloorCore
  float tapSpeed = 0;                 // tap boost level; taps never raise it, the update lets it decay
  engine::Transform* _enter = nullptr;
  engine::GameObject* _product = nullptr;
  float productSpeed = 2;             // seconds between two spawns
  float productSpeedDown = 2;         // resting spawn interval
  int moneyPast = 0;                  // not read
  int moneyPer = 0;                   // weighted worker count; not read
  int n = 0;                          // +1 per placed worker and per completed merge
  int opPriceVar = 0;
  int standPriceVar = 0;
  int upgradePriceVar = 0;
  int standVar1 = 0, standVar2 = 0;   // not read
  int _currentOpPrice = 0;
  int _currentUpPrice = 0;
  int _currentStandPrice = 2000;
  bool progress = false;              // a worker or stand animation runs
  bool progress2 = false;             // a merge animation runs
  int progressCount = 0;              // paid workers waiting to be placed
  int UpgradeCount = 0;               // merge requests waiting to be carried out
  engine::GameObject* Box = nullptr;  // not read

 private:
  FloorSnapshot::Tally paid_, granted_;  // purchases made since this floor started
  void RefreshButtons();
  void RelaxLineTaps(float dt);
  engine::Routine AddingOperator();
  engine::Routine AddingStand();
  engine::Routine AddingMerged(Tier source);  // the tier's three workers into one of the next
  engine::Routine Spawning();
};

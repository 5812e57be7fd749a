// The alternate factory floor: a fresh floor every start, integer prices grown by one shared
// counter (AlternatePrices), and worker and merge purchases queued and carried out one animation
// at a time. It is the floor its line runs on: products and boxes pay into its money, and taps
// raise its tap speed, which the belts and products read.
#pragma once

#include <vector>

#include "game/factory/AlternatePrices.h"
#include "game/factory/FloorCore.h"
#include "game/factory/FloorSnapshot.h"
#include "platform/engine.h"

class OperatorController;
class SlotManager;
class StandManager;

class FactoryManagerV2 : public engine::ComponentOf<FactoryManagerV2>, public FloorCore {
 public:
  FactoryManagerV2() { storesBox = false; }  // nothing of this floor is kept between runs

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

  // The scene's economy holder is FloorCore's economy: the price coefficients (opVar1, opVar2,
  // upVar1, upVar2) and the queue capacities (opClickCapacity, upClickCapacity) are read from it.
  AlternatePrices Prices() const;  // the price rule, with the economy's coefficients

  // the floor as its line sees it
  State LineState() override;
  int FactoryNum() const override { return factoryNum; }
  engine::Camera* MainCamera() const override { return _mainCam; }
  void MoneyInflate() override {}  // no money icon on this floor
  engine::Component& FloorComponent() override { return *this; }
  void ShowWorkerPay(engine::Vec3 at, double pay) override;
  void ShowBoxPay(engine::Vec3 at, double pay) override;

  void VisitRefs(engine::CloneMap& map) override;

  std::vector<engine::Vec3> PosCam;   // not read
  std::vector<engine::Vec3> PosCam2;  // camera position per StandValue
  std::vector<engine::Vec3> RotCam;   // camera Euler angles (degrees) per StandValue, used at start
  engine::Camera* _mainCam = nullptr;
  std::vector<float> _camSize;  // orthographic size per StandValue
  std::vector<OperatorController*> Operator, OpMachine, OpLaser, OpHexa, OpPress, OpTermal;  // not read
  // Stand, Slot (entries 0-2 become the first stand's at start), CurrentSlot, EmptySlot,
  // StandValue, SlotValue, the tier lists and the money: FloorCore
  float tapSpeed = 0;  // tap boost level; taps raise it, the update lets it decay
  engine::Transform* _enter = nullptr;
  engine::GameObject* _product = nullptr;
  float productSpeed = 2;      // seconds between two spawns
  float productSpeedDown = 2;  // resting spawn interval
  int moneyPast = 0;           // not read
  int moneyPer = 0;            // weighted worker count; not read
  int n = 0;                   // +1 per placed worker and per completed merge
  int opPriceVar = 0;
  int standPriceVar = 0;
  int upgradePriceVar = 0;
  int standVar1 = 0, standVar2 = 0;  // not read
  int _currentOpPrice = 0;
  int _currentUpPrice = 0;
  int _currentStandPrice = 2000;
  bool progress = false;              // a worker or stand animation runs
  bool progress2 = false;             // a merge animation runs
  int progressCount = 0;              // paid workers waiting to be placed
  int UpgradeCount = 0;               // merge requests waiting to be carried out
  engine::GameObject* Box = nullptr;  // not read
  int factoryNum = 0;                 // which factory (0 to 3) the template is: its workers' models

 private:
  FloorSnapshot::Tally paid_, granted_;  // purchases made since this floor started
  // The spawn interval a tap writes for the line: this floor spawns on its own interval, so taps
  // do not make it spawn more often.
  float tappedSpawnInterval_ = 2;
  void RefreshButtons();
  engine::Routine AddingOperator();
  engine::Routine AddingStand();
  engine::Routine AddingMerged(Tier source);  // the tier's three workers into one of the next
  engine::Routine Spawning();
};

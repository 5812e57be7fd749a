// One factory floor: its stands and 28 slots, the workers of six tiers, the one wallet of the
// game, the three purchase prices, merges, product spawning, idle income and its saved state.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/factory/FloorCore.h"
#include "game/factory/FloorSnapshot.h"
#include "game/factory/PriceLadder.h"
#include "game/factory/ShownValue.h"
#include "game/line/LineContext.h"
#include "platform/engine.h"

class FloorHost;
class SlotManager;
class StandManager;
class TutorialManager;

class FactoryManager : public engine::ComponentOf<FactoryManager>, public FloorCore {
 public:
  // lifecycle
  void Awake() override;                 // gameManager = the running controller (GameManager::Instance())
  void Start() override;                 // Load, income copy, routines, slot numbering, income estimate
  void Update() override;                // zoom, speeds, income estimate, purchase buttons, debug keys, labels
  void OnSuspend() override { Save(); }  // a stop, or a hidden page, saves the floor as it is

  // persistence
  void Load();
  void Save();

  // purchases; each runs after the purchase animation in progress, if one is running. A purchase
  // is one change of the save: its goods and its payment (or the record of its grant) are written
  // in the frame it is made, and its animation only presents it.
  void AddOperator();
  void AddFreeOperator();
  void AddStand();
  void AddFreeStand();
  void Upgrade();
  void UpgradeFree();

  // "$" price label: B, M, K or plain, with one optional decimal.
  static void ButtonText(double price, engine::Text* text);
  static std::string PriceLabel(double price);

  // money icon pulse, called for every processed product; one pulse at a time
  void MoneyInflate() override;
  // debug: adds 1,000,000
  void MoneyUp();

  // Money, prices, workers, stands and this floor's purchases, for readers outside the game.
  FloorSnapshot Snapshot() const;

  // the floor as its line sees it
  State LineState() override;
  int FactoryNum() const override { return factoryNum; }
  engine::Camera* MainCamera() const override { return _mainCam; }
  engine::Component& FloorComponent() override { return *this; }
  // a pay joins its stand's one "+$N"; coins from a paying box to the money icon (FloorFeedback.cpp)
  void ShowWorkerPay(engine::Vec3 at, double pay) override;
  void ShowBoxPay(engine::Vec3 at, double pay) override;

  void VisitRefs(engine::CloneMap& map) override;

  // camera
  std::vector<engine::Vec3> PosCam;    // not read
  std::vector<engine::Vec3> PosCam2;   // camera position per StandValue
  std::vector<engine::Vec3> RotCam;    // not read
  engine::Camera* _mainCam = nullptr;  // the scene's main camera, taken at start
  std::vector<float> _camSize;         // orthographic size per StandValue
  // stands, slots, workers by tier (tierWorkers) and the wallet (money): FloorCore
  // line speed
  float tapSpeed = 0;                      // tap boost level; taps raise it, the update lets it decay
  engine::Transform* _enter = nullptr;     // where products appear
  engine::GameObject* _product = nullptr;  // product template cloned at each spawn
  float productSpeed = 2;                  // seconds between two spawned products
  float productSpeedDown = 2;              // resting interval productSpeed eases back to
  // prices; money, the one wallet of the game, is FloorCore's
  int64_t moneyPer = 0;              // income estimate: workers of each tier x pay of the tier
  int n = 0;                         // worker purchases (first-factory formula)
  int n1 = 0;                        // paid merges (first-factory formula)
  int nVar = 0, z = 0, nVar1 = 0;    // not used
  int z1 = 0;                        // addend of the first-factory merge formula
  int standVar1 = 0, standVar2 = 0;  // not used
  double _currentOpPrice = 0;
  double _currentUpPrice = 0;
  double _currentStandPrice = 0;
  bool progress = false;   // a purchase animation runs
  bool progress2 = false;  // a merge animation runs
  // handed over by the game controller
  engine::Text* _opText = nullptr;
  engine::Text* _mergeText = nullptr;
  engine::Text* _standText = nullptr;
  engine::Transform* moneyImage = nullptr;
  TutorialManager* tutorial = nullptr;
  // effects
  engine::ParticleSystem* spawnParticle = nullptr;
  bool inflateMoney = false;  // the money icon pulse runs
  engine::Animator* _enterAnim = nullptr;
  // the box state (boxCapacity, x, boxMultp, productBoxCount, storesBox) and the economy holder
  // (economy, read through Settings()): FloorCore
  // false only while the purchase is possible but the money is short
  bool canBuyOp = true;
  bool canBuyStand = true;
  bool canBuyUp = true;
  // storage keys
  std::string _keyMoney;
  std::string _keyN;
  std::string _keyN1;
  std::string _keyStandValue;
  std::string _keyBoxCapacity;
  std::string _keyX;
  std::vector<double> MoneyPer;      // income per second of each factory, by factory number
  int factoryNum = 0;                // which factory (0 to 3) this template is
  FloorHost* gameManager = nullptr;  // the game controller
  int fontValue = 0;                 // background shown for this factory

 private:
  // What rewarded ads granted on a floor, counted per kind under these keys + the factory number,
  // so that a saved floor adds up: everything on it was paid for or granted.
  static constexpr const char* kGrantedWorkersKey = "FreeOp_";
  static constexpr const char* kGrantedMergesKey = "FreeUp_";
  static constexpr const char* kGrantedStandsKey = "FreeStand_";

  // loading
  bool HasSavedGame() const;   // a game was saved before, in any factory
  double SavedWallet() const;  // "MainMoney", or this factory's own copy when it is unusable
  int FurthestStandWithSavedSlots() const;
  size_t FirstSlotOf(int stand) const;  // index in Slot of the stand's first slot (Slot.size() beyond)
  void DropSlotsOfUnbuiltStands();
  // The saved prices under the floor's own keys, each only if it is a price at all.
  struct FoundPrices {
    std::optional<double> op, up, stand;
  };
  FoundPrices SavedPrices() const;
  // The cross-checks of FactoryManagerProof.cpp: the stands, the counters and the prices that the
  // save's entries agree on; each rebuilds the prices from what it settles.
  PriceLadder Ladder() const;
  PriceLadder LoadedLadder() const;  // with the first prices a later factory may find under the fallback keys
  int StartCounter() const;          // what n and n1 start from on this floor
  void ProveStands(const PriceLadder& ladder, std::optional<double> savedPrice);
  void ProveCounters(const PriceLadder& ladder, const FoundPrices& prices);
  int64_t FloorWorth(int64_t* workers) const;  // Operators' worth of the workers on built stands
  void RestoreStands();
  void RestoreSlots();
  void StartFresh();
  int64_t IncomeEstimate() const;
  // purchases
  void Buy(std::function<void()> purchase);  // RunOrQueue while the floor can run the animation
  void StartPurchase(engine::Routine routine);
  void SavePurchase(bool paid, const char* grantKey);
  void DoAddOperator(bool paid);
  void DoAddStand(bool paid);
  void DoUpgrade(bool paid);
  void BuildNextStand();
  void GrowOpPrice();
  void GrowStandPrice();
  void GrowUpPrice();
  // buttons
  void ButtonClose0();
  void ButtonClose();
  void ButtonOpen();
  void RefreshButtons();
  void RefreshLabels();
  bool TutorialShown() const;
  // purchase animations
  engine::Routine AddingOperator();
  engine::Routine AddingStand();
  // Merges three workers of the source tier (its three longest-standing, the merged one on the
  // highest slot) into one of the next tier.
  engine::Routine AddingMerged(Tier source);
  // running on their own
  engine::Routine Spawning();
  engine::Routine MoneyEnter();
  engine::Routine MoneyInflating();

  ShownValue opLabel_, upLabel_, standLabel_;  // what the price labels show now
  FloorSnapshot::Tally paid_, granted_;        // purchases made since this floor started
};

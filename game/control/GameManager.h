// The controller of the main scene: start-up from saved progress, the settings groups, the
// factory switch, the per-frame money display, the boosts and the rewarded offers.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "game/control/Boost.h"
#include "game/factory/FloorHost.h"
#include "game/factory/MoneyText.h"
#include "game/factory/ShownValue.h"
#include "platform/engine.h"

class EconomySettings;
class FactoryManager;
class LevelSettings;
class TapController;
class TutorialManager;

class GameManager : public engine::ComponentOf<GameManager>, public FloorHost {
 public:
  // lifecycle
  void Awake() override;   // becomes Instance, shows the ad canvas, starts the SDKs
  void Start() override;   // loads the level group (LoadGame inside), then the economy groups
  void Update() override;  // timers, lock, income rows, money glide, free offers
  void OnDestroy() override;

  // start-up and the factory switch
  void InitCallback();
  void LoadGame();
  void LoadFactory();
  void FactorySwitch();
  void FactorySwitchPrevious();
  void RestartGame();

  // money display
  static std::string ShortMoney(double x);                      // K, M, B with "0.#"; plain below 1,000
  static void ButtonText(double price, engine::Text* text);     // short money form
  static void ButtonPerText(double price, engine::Text* text);  // "$" + short form + "/sec"
  static std::string TimerText(float secondsLeft);              // "00:09", "00:10"
  static std::string UnlockPriceText(double price);             // "$0.5M", "$2B"
  void MoneyUp();
  // The furthest factory reached ("LastFactory"), without a store lookup once the start-up has
  // restored it.
  int LastFactory() const;
  int FloorNumberAt(int place) const;  // -1 when no floor stands there

  // purchases, forwarded to the factory and counted toward the offers
  void AddOperator();
  void Upgrade();
  void AddStand();
  void AddFreeOperator();
  void UpgradeFree();
  void AddFreeStand();
  // rewards of the three free offers
  void OpReward();
  void UpReward();
  void StandReward();
  // free-offer buttons
  void OpenReward();
  void CloseRewardUpdate();
  void CloseReward();
  void AddRewardOnClick();
  // any boost of the list, by its place in `boosts`; a place past the list does nothing
  void GrantBoost(size_t boost);         // the reward of its button's ad: runs it for its length
  void AcceptBoostOffer(size_t boost);   // the reward of its popup's ad: the game back, then GrantBoost
  void DeclineBoostOffer(size_t boost);  // its popup declined: the game back, with the boost's button
  void AddBoostOnClick(size_t boost);    // its button pressed: hidden for as long as the boost lasts
  // Adds a boost as the scene built it, at the end of the list.
  void AddBoost(Boost boost);
  // The place in `boosts` of the boost saved under key, or boosts.size() when there is none.
  size_t BoostSavedAs(const std::string& key) const;
  // the speed boost, the boost saved as "x4"
  void SpeedReward();
  void x4Speed();
  void x4Speed2();
  void NoX4Speed();
  void AddSpeedOnClick();
  // the double-pay boost, the boost saved as "x2"
  void PaymentReward();
  void x2Price();
  void x2Price2();
  void NoX2Price();
  void AddPaymentOnClick();
  void CallInterstitialAd();

  // the controller as the floor and its line see it
  LineFloor* CurrentFloor() const override;
  int FactoryIndex() const override { return FactoryValue; }
  float SpeedMultiplier() const override { return rewardSpeedMultp; }
  PurchaseWidgets Widgets() const override;
  const std::vector<double>& SavedIncome() const override { return MoneyPer; }

  // scene and run state
  LevelSettings* levelSettings = nullptr;             // factory order and vibration switch
  std::vector<EconomySettings*> economySettings;      // one group per factory; [0] gives unlock prices
  bool V_2 = false;                                   // no behaviour
  std::vector<engine::Vec3> PosCam, PosCam2, RotCam;  // no behaviour
  engine::Camera* _mainCam = nullptr;                 // no behaviour
  std::vector<float> _camSize;                        // no behaviour
  std::vector<engine::GameObject*> FactoryObj;        // no behaviour
  FactoryManager* _currentFactory = nullptr;          // the factory made at start-up
  // The floor the line runs on in a scene whose floor is not a factory of the controller's own
  // (the alternate scene's); the current factory when there is one.
  LineFloor* lineFloor = nullptr;
  int FactoryValue = 0;  // current factory, 0 to 3 ("FactoryValue")
  float tapSpeed = 0;    // no behaviour
  engine::Button* AddStandButton = nullptr;
  engine::Button* AddOpButton = nullptr;
  engine::Button* UpgradeButton = nullptr;
  engine::Image* UpBack = nullptr;          // backdrop of the merge price
  engine::GameObject* UpTextObj = nullptr;  // holder of the merge price
  double money = 0;                         // shown money; follows the factory's wallet
  double moneyPer = 0;                      // the current factory's income figure
  engine::Transform* moneyImage = nullptr;  // money icon, handed to the factory
  engine::Text* _moneyText = nullptr;
  engine::Text* _currentMoneyPerText = nullptr;  // income text of the current factory's row
  // The running controller of the current world: set when a controller wakes, cleared when it goes.
  static GameManager* Instance() { return engine::Shared<RunningController>().controller; }
  static void SetInstance(GameManager* controller);
  float timeCount = 0;  // seconds since the scene started
  // free offers and offer popups
  engine::Button* RewardStandButton = nullptr;
  engine::Button* RewardOpButton = nullptr;
  engine::Button* RewardUpButton = nullptr;
  int rewardValue = 0;                          // paid purchases toward the free offers, 0..3
  engine::GameObject* noInternetTab = nullptr;  // no behaviour
  // boosts
  // The scene's boosts, in its order: their offers are counted and their timers set side by side
  // in it. Fixed once the scene is built.
  std::vector<Boost> boosts;
  // The buttons of the boosts saved as "x4" and "x2" (each also its boost's `button`), by the
  // names start-up shows them by.
  engine::GameObject* x4Button = nullptr;
  engine::GameObject* x2Button = nullptr;
  // The running boosts' multipliers of each effect, multiplied together; 1 while none runs.
  float rewardSpeedMultp = 1;
  float rewardPriceMultp = 1;
  // rewardSpeedMultp and rewardPriceMultp as published every frame, kept in LineBoosts for the line
  static float& RewardSpeedMultp() { return LineBoosts::Of().RewardSpeedMultp; }
  static float& RewardPriceMultp() { return LineBoosts::Of().RewardPriceMultp; }
  // factory lock and switch
  engine::GameObject* _lock = nullptr;
  engine::Button* NextMapButton = nullptr;
  engine::Button* PreviousMapButton = nullptr;
  std::vector<double> newMapPrice;  // element i: price from factory i to i + 1
  engine::Text* _mapMoneyText = nullptr;
  std::vector<double> MoneyPer;  // saved income of each factory, by factory number
  // The ad canvas (_ADSCanvas): shown at creation, hidden just before a factory switch. Renamed
  // because a name of an underscore and a capital letter is reserved in C++.
  engine::GameObject* adsCanvas = nullptr;
  std::vector<engine::GameObject*> Fon;     // background variants
  std::vector<engine::Text*> MoneyPerText;  // one income row per factory
  engine::Color colorGreen{0.3f, 0.85f, 0.35f, 1};
  engine::Color colorWhite{1, 1, 1, 1};
  engine::GameObject* _tutorial = nullptr;
  engine::GameObject* _gameCanvas = nullptr;
  // boost timers
  float _bustTextMoveX = 120;  // half the spacing of timers side by side
  // price texts, handed to the factory
  engine::Text* _opText = nullptr;
  engine::Text* _mergeText = nullptr;
  engine::Text* _standText = nullptr;
  engine::Transform* moneyImageMain = nullptr;  // no behaviour
  TutorialManager* tutorial = nullptr;
  // interstitial wait counter
  engine::Text* ADSTimeText = nullptr;
  bool InterstitialAdOpen = false;
  float _interstitialAdTimeValue = 5;
  float _interstitialAdTime = 5;
  int _interstitialAdValue = 0;
  int _interstitialAdValueLimit = 3;
  bool x5Time = false;  // no behaviour

 private:
  struct RunningController {
    GameManager* controller = nullptr;
  };

  // Sets FactoryValue from the saved index and keeps "LastFactory" within the level order.
  void RestoreFactoryIndex(int factories);
  void SetLastFactory(int factory);  // the store's key and the copy the frame reads
  // frame update steps
  void UpdateInterstitialCounter(float dt);
  static void UpdateTimer(Boost& b, float dt);
  void UpdateLock(int lastFactory);
  void UpdateIncomeRows(int lastFactory);
  // The backdrop of an income row, looked up again only when the row's parent changes.
  engine::Image* RowImage(size_t row, engine::GameObject* parent);
  // purchase counting
  void CountPaidPurchase();
  void CountFreeOperatorForInterstitial();
  void WrapInterstitialCount();
  void CountOffers();
  void CountOffer(Boost& b);
  void GameButtonClose();
  static void ShowRewardButton(engine::Button* button, bool on);
  // Shows the button of every boost whose offer an earlier run made.
  void RestoreBoostButtons();
  // Sets the granted boost's timer and every other one showing side by side.
  void SpreadTimers(size_t granted);
  // Publishes what the running boosts of one effect make of its multiplier and worker flag.
  void ApplyBoosts(BoostEffect effect);

  // routines
  engine::Routine DelayRes(bool keepLastFrame = false);
  engine::Routine LevelPriceDelay();
  engine::Routine ADSOpen();
  // every boost's: its effect, its button's wait after a press, its timer
  engine::Routine BoostTime(size_t boost);
  engine::Routine BoostButtonTime(size_t boost);
  engine::Routine BoostTimer(size_t boost);
  engine::Ref<TapController> tapController_;  // the line's tap handler, looked up once
  // what the per-frame texts show now
  std::optional<MoneyForm> moneyForm_;  // what the money counter shows now
  ShownValue incomeShown_, lockShown_;
  std::vector<ShownValue> rowShown_;    // one per income row
  engine::Text* incomeText_ = nullptr;  // the text incomeShown_ belongs to
  int lastFactory_ = 0;                 // "LastFactory", valid once known
  // The factory number of the floor at each place of the level order: its income figure's index.
  std::vector<int> floorNumbers_;
  bool lastFactoryKnown_ = false;
  struct RowBackdrop {
    engine::GameObject* parent = nullptr;
    engine::Ref<engine::Image> image;
  };
  std::vector<RowBackdrop> rowBackdrops_;  // by income row
};

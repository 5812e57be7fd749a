// The controller of the main scene: start-up from saved progress, the settings groups, the
// factory switch, the per-frame money display, the boosts and the rewarded offers.
#pragma once

#include <string>
#include <vector>

#include "game/factory/FloorHost.h"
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
  static std::string ShortMoney(double x);             // K, M, B with "0.#"; plain below 1,000
  static void ButtonText(double price, engine::Text* text);     // short money form
  static void ButtonPerText(double price, engine::Text* text);  // "$" + short form + "/sec"
  static std::string TimerText(float secondsLeft);     // "00:09", "00:10"
  static std::string UnlockPriceText(double price);    // "$0.5M", "$2B"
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
  // speed boost
  void SpeedReward();
  void x4Speed();
  void x4Speed2();
  void NoX4Speed();
  void AddSpeedOnClick();
  // double-pay boost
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
  std::vector<EconomySettings*> economySettings;      // the four groups; [0] gives unlock prices
  bool V_2 = false;                                   // no behaviour
  std::vector<engine::Vec3> PosCam, PosCam2, RotCam;  // no behaviour
  engine::Camera* _mainCam = nullptr;                 // no behaviour
  std::vector<float> _camSize;                        // no behaviour
  std::vector<engine::GameObject*> FactoryObj;        // no behaviour
  FactoryManager* _currentFactory = nullptr;          // the factory made at start-up
  int FactoryValue = 0;                               // current factory, 0 to 3 ("FactoryValue")
  float tapSpeed = 0;                                 // no behaviour
  engine::Button* AddStandButton = nullptr;
  engine::Button* AddOpButton = nullptr;
  engine::Button* UpgradeButton = nullptr;
  engine::Image* UpBack = nullptr;                    // backdrop of the merge price
  engine::GameObject* UpTextObj = nullptr;            // holder of the merge price
  double money = 0;                                   // shown money; follows the factory's wallet
  double moneyPer = 0;                                // the current factory's income figure
  engine::Transform* moneyImage = nullptr;            // money icon, handed to the factory
  engine::Text* _moneyText = nullptr;
  engine::Text* _currentMoneyPerText = nullptr;       // income text of the current factory's row
  // The running controller of the current world: set when a controller wakes, cleared when it goes.
  static GameManager* Instance() { return engine::Shared<RunningController>().controller; }
  static void SetInstance(GameManager* controller);
  float timeCount = 0;                                // seconds since the scene started
  // free offers and offer popups
  engine::Button* RewardStandButton = nullptr;
  engine::Button* RewardOpButton = nullptr;
  engine::Button* RewardUpButton = nullptr;
  int rewardValue = 0;                                // paid purchases toward the free offers, 0..3
  int x4Value = 0;                                    // purchases toward the speed offer popup
  int x2Value = 0;                                    // purchases toward the double-pay offer popup
  engine::GameObject* x4Tab = nullptr;
  engine::GameObject* x2Tab = nullptr;
  engine::GameObject* noInternetTab = nullptr;        // no behaviour
  engine::GameObject* x4Button = nullptr;
  engine::GameObject* x2Button = nullptr;
  // boosts
  float rewardSpeedMultp = 1;
  float rewardPriceMultp = 1;
  // rewardSpeedMultp and rewardPriceMultp as published every frame, kept in LineBoosts for the line
  static float& RewardSpeedMultp() { return LineBoosts::Of().RewardSpeedMultp; }
  static float& RewardPriceMultp() { return LineBoosts::Of().RewardPriceMultp; }
  // factory lock and switch
  engine::GameObject* _lock = nullptr;
  engine::Button* NextMapButton = nullptr;
  engine::Button* PreviousMapButton = nullptr;
  std::vector<double> newMapPrice;                    // element i: price from factory i to i + 1
  engine::Text* _mapMoneyText = nullptr;
  std::vector<double> MoneyPer = std::vector<double>(4, 0);  // saved income of each factory
  // The ad canvas (_ADSCanvas): shown at creation, hidden just before a factory switch. Renamed
  // because a name of an underscore and a capital letter is reserved in C++.
  engine::GameObject* adsCanvas = nullptr;
  std::vector<engine::GameObject*> Fon;               // background variants
  std::vector<engine::Text*> MoneyPerText;            // one income row per factory
  engine::Color colorGreen{0.3f, 0.85f, 0.35f, 1};
  engine::Color colorWhite{1, 1, 1, 1};
  engine::GameObject* _tutorial = nullptr;
  engine::GameObject* _gameCanvas = nullptr;
  // double-pay timer
  engine::Text* BustTimeText = nullptr;
  bool bustOpen = false;
  float _bustTimeValue = 20;
  float _bustTime = 20;
  int _bustValue = 0, _bustValueLimit = 0;            // no behaviour
  engine::Image* _fillImage = nullptr;
  float UpSpeed = 0;                                  // no behaviour
  float _fillFloat = 0.05f;                           // fill drained per second
  // speed timer
  engine::Text* BustTimeText2 = nullptr;
  bool bustOpen2 = false;
  float _bustTimeValue2 = 20;
  float _bustTime2 = 20;
  int _bustValue2 = 0, _bustValueLimit2 = 0;          // no behaviour
  engine::Image* _fillImage2 = nullptr;
  float UpSpeed2 = 0;                                 // no behaviour
  float _fillFloat2 = 0.05f;
  float _bustTextMoveX = 120;                         // offset when both timers show
  // price texts, handed to the factory
  engine::Text* _opText = nullptr;
  engine::Text* _mergeText = nullptr;
  engine::Text* _standText = nullptr;
  engine::Transform* moneyImageMain = nullptr;        // no behaviour
  TutorialManager* tutorial = nullptr;
  // interstitial wait counter
  engine::Text* ADSTimeText = nullptr;
  bool InterstitialAdOpen = false;
  float _interstitialAdTimeValue = 5;
  float _interstitialAdTime = 5;
  int _interstitialAdValue = 0;
  int _interstitialAdValueLimit = 3;
  bool x5Time = false;                                // no behaviour

 private:
  struct RunningController {
    GameManager* controller = nullptr;
  };

  // Sets FactoryValue from the saved index and keeps "LastFactory" within the level order.
  void RestoreFactoryIndex(int factories);
  void SetLastFactory(int factory);  // the store's key and the copy the frame reads
  // frame update steps
  void UpdateInterstitialCounter(float dt);
  static void UpdateTimer(bool open, float& left, engine::Text* text, engine::Image* fill, float drain, float dt);
  void UpdateLock(int lastFactory);
  void UpdateIncomeRows(int lastFactory);
  // The backdrop of an income row, looked up again only when the row's parent changes.
  engine::Image* RowImage(size_t row, engine::GameObject* parent);
  // purchase counting
  void CountPaidPurchase();
  void CountFreeOperatorForInterstitial();
  void WrapInterstitialCount();
  void CountOffers();
  void GameButtonClose();
  static void ShowRewardButton(engine::Button* button, bool on);
  void SpreadTimers();

  // The fields of one boost, the speed boost (x4) or the double-pay boost (x2), as its routines
  // read and write them: the two boosts run the same routines, each bound to its own fields.
  struct Boost {
    engine::GameObject*& tab;             // its offer popup
    engine::GameObject*& button;          // its boost button, hidden while the boost runs
    float& multiplier;                    // 2 while the boost runs, else 1
    bool& workerFlag;                     // OperatorController::fast() or doublePay
    const float& length;                  // the scene's length of the boost, in seconds
    engine::Text*& timerText;
    engine::Image*& fill;
    bool& timerOpen;                      // the frame update counts the timer down while set
    float& timeLeft;                      // seconds the timer shows
    engine::Text* const& otherTimerText;  // the other boost's timer
    engine::RoutineHandle& effectRun;     // its running effect and timer routines
    engine::RoutineHandle& timerRun;
  };
  Boost SpeedBoost();
  Boost PaymentBoost();
  // Starts the boost's effect and timer (stopping a run of them that is still going) and sets the
  // two timers apart when the other one shows.
  void GrantBoost(const Boost& b, engine::Routine effect, engine::Routine timer);

  // routines
  engine::Routine DelayRes(bool keepLastFrame = false);
  engine::Routine LevelPriceDelay();
  engine::Routine SpeedRewardTime();
  engine::Routine PaymentRewardTime();
  engine::Routine SpeedButtonTime();
  engine::Routine PaymentButtonTime();
  engine::Routine BustOpen();
  engine::Routine BustOpen2();
  engine::Routine ADSOpen();
  // what the speed and the double-pay routines above are made of
  engine::Routine BoostTime(Boost b);
  engine::Routine BoostButtonTime(Boost b);
  engine::Routine BoostTimer(Boost b);

  // A boost granted again restarts its effect and timer, so the later grant governs.
  engine::RoutineHandle speedRewardRun_, paymentRewardRun_, bustOpenRun_, bustOpen2Run_;
  engine::Ref<TapController> tapController_;          // the line's tap handler, looked up once
  // what the per-frame texts show now
  ShownValue moneyShown_, incomeShown_, lockShown_;
  ShownValue rowShown_[4];
  engine::Text* incomeText_ = nullptr;                // the text incomeShown_ belongs to
  int lastFactory_ = 0;                               // "LastFactory", valid once known
  // The factory number of the floor at each place of the level order: its income figure's index.
  std::vector<int> floorNumbers_;
  bool lastFactoryKnown_ = false;
  struct RowBackdrop {
    engine::GameObject* parent = nullptr;
    engine::Ref<engine::Image> image;
  };
  std::vector<RowBackdrop> rowBackdrops_;             // by income row
};

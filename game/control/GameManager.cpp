// Start-up of the main scene from saved progress, the hand-over to the new factory and the moves
// between factories.
#include "game/control/GameManager.h"

#include <algorithm>

#include "framework/remoteconfig/RemoteConfig.h"
#include "game/control/LevelSettings.h"
#include "game/control/SavedReach.h"
#include "game/factory/EconomySettings.h"
#include "game/factory/FactoryManager.h"
#include "game/factory/SavedAmount.h"
#include "game/guidance/TutorialManager.h"
#include "game/line/GameSounds.h"
#include "game/line/OperatorController.h"
#include "platform/game_analytics.h"
#include "platform/social_sdk.h"

namespace {
constexpr int kTargetFrameRate = 60;
constexpr double kLevelPriceDelay = 0.01;

// The unlock prices are group 0's alone, whatever the current factory or the scene authored.
void CopyUnlockPrices(const std::vector<EconomySettings*>& groups, std::vector<double>& newMapPrice) {
  if (groups.empty() || !groups[0]) return;
  // One a factory: a group that prices more factories than the scene authored adds them.
  const std::vector<double>& prices = groups[0]->newMapPrice;
  if (prices.size() > newMapPrice.size()) newMapPrice.resize(prices.size(), 0);
  for (size_t i = 0; i < newMapPrice.size() && i < prices.size(); ++i) newMapPrice[i] = prices[i];
}

// A factory added in content names its economy group in its template: a group that the scene does
// not list joins the list, so that its remote values are applied like the others'.
void AddTemplateGroups(LevelSettings& level, std::vector<EconomySettings*>& groups) {
  for (int place = 0; place < static_cast<int>(level.LevelOrder.size()); ++place) {
    auto* group = const_cast<EconomySettings*>(saved_reach::FloorAt(level, place).group);
    if (group && std::find(groups.begin(), groups.end(), group) == groups.end()) groups.push_back(group);
  }
}

// The template of factory `index`. When the remote level values name one that cannot be built,
// the run goes on with the authored order: remote data must never keep a start from its factory.
engine::GameObject* TemplateOrAuthored(LevelSettings& level, int index) {
  const std::string path = "Levels/" + level.LevelOrder[static_cast<size_t>(index)];
  try {
    return engine::Resources::Load(path);
  } catch (const engine::ContentError& e) {
    if (!Velmora::GameOps::RemoteConfig::Unapply(level) || level.LevelOrder.empty()) throw;
    const size_t authored = std::min(static_cast<size_t>(index), level.LevelOrder.size() - 1);
    engine::Log::Warn("Factory template " + path + " from the remote values could not be built (" + e.what() +
                      "); going on with the authored level settings");
    return engine::Resources::Load("Levels/" + level.LevelOrder[authored]);
  }
}

}  // namespace

void GameManager::SetInstance(GameManager* controller) {
  engine::Shared<RunningController>().controller = controller;
  // The floors and their line reach the running controller through interfaces they own.
  FloorHost::SetCurrent(controller);
  LineHost::SetCurrent(controller);
}

void GameManager::Awake() {
  SetInstance(this);
  // The statics still hold the previous scene's boosts; the factory made in Start paces its first
  // spawn before this controller's first frame republishes them.
  RewardSpeedMultp() = rewardSpeedMultp;
  RewardPriceMultp() = rewardPriceMultp;
  services::GameAnalytics::Instance().Initialize();
  // The loop goes on through a factory switch: the next controller names the one already playing.
  services::Audio::Instance().SetMusic(sounds::kMusic);
  if (adsCanvas) adsCanvas->SetActive(true);
  services::SocialSdk& social = services::SocialSdk::Instance();
  if (social.IsInitialized())
    social.ActivateApp();
  else
    social.Init([] {
      if (GameManager* gm = GameManager::Instance()) gm->InitCallback();
    });
}

void GameManager::OnDestroy() {
  if (Instance() == this) SetInstance(nullptr);
}

LineFloor* GameManager::CurrentFloor() const {
  if (_currentFactory) return _currentFactory;
  return lineFloor;
}

FloorHost::PurchaseWidgets GameManager::Widgets() const {
  return {.AddOpButton = AddOpButton,
          .UpgradeButton = UpgradeButton,
          .AddStandButton = AddStandButton,
          .UpBack = UpBack,
          .UpTextObj = UpTextObj};
}

void GameManager::InitCallback() {
  services::SocialSdk& social = services::SocialSdk::Instance();
  if (social.IsInitialized())
    social.ActivateApp();
  else
    engine::Log::Warn("Failed to Initialize the Facebook SDK");
}

void GameManager::Start() {
  engine::Time::SetTimeScale(1);
  if (!levelSettings) {
    engine::Log::Error("GameManager has no level group; no factory is opened");
    return;
  }
  // A failed load still calls back, so the factory opens with the authored values.
  Velmora::GameOps::RemoteConfig::Load(*levelSettings, [this] { LoadGame(); });
  AddTemplateGroups(*levelSettings, economySettings);
  for (EconomySettings* group : economySettings)
    if (group) Velmora::GameOps::RemoteConfig::Load(*group);
  // Group 0 now holds its remote values: the lock and the switch use them from the first frame on,
  // not the scene's own prices until LevelPriceDelay has run.
  CopyUnlockPrices(economySettings, newMapPrice);
}

void GameManager::LoadGame() {
  using engine::PlayerPrefs;
  const int factories = static_cast<int>(levelSettings->LevelOrder.size());
  if (factories == 0) {
    engine::Log::Error("Level group " + levelSettings->name + " lists no factory; no factory is opened");
    return;
  }
  RestoreFactoryIndex(factories);
  if (FactoryValue >= 1 && _tutorial) _tutorial->SetActive(false);
  const std::string path = "Levels/" + levelSettings->LevelOrder[static_cast<size_t>(FactoryValue)];
  engine::GameObject* templ = TemplateOrAuthored(*levelSettings, FactoryValue);
  engine::Log::Debug("FactoryValue; " + std::to_string(FactoryValue));
  if (templ) {
    engine::GameObject& made = engine::World::Current().Instantiate(*templ, engine::Vec3(0), engine::Quat(1, 0, 0, 0));
    _currentFactory = made.GetComponent<FactoryManager>();
  }
  if (!_currentFactory)
    engine::Log::Error("Factory template " + path + " has no FactoryManager; the floor stays empty");
  LoadFactory();
  MoneyPer = saved_reach::ProvenIncome(*levelSettings, LastFactory(), FactoryValue, static_cast<size_t>(factories));
  for (int place = 0; place < factories; ++place)
    floorNumbers_.push_back(saved_reach::FloorAt(*levelSettings, place).number);
  // The factory reads the same key when it loads and reports a bad value there.
  money = SavedAmount("MainMoney", 0, false);
  engine::Time::SetTargetFrameRate(kTargetFrameRate);
  StartRoutine(LevelPriceDelay());
  rewardValue = _currentFactory && _currentFactory->StandValue >= 1 ? 3 : 0;
  if (_currentFactory && _currentFactory->fontValue >= 0 && _currentFactory->fontValue < static_cast<int>(Fon.size()) &&
      Fon[static_cast<size_t>(_currentFactory->fontValue)])
    Fon[static_cast<size_t>(_currentFactory->fontValue)]->SetActive(true);
  if (const int own = FloorNumberAt(FactoryValue); own >= 0 && static_cast<size_t>(own) < MoneyPer.size())
    moneyPer = MoneyPer[static_cast<size_t>(own)];
  RestoreBoostButtons();  // "x4", "x2" and any other boost whose offer was made
  _interstitialAdTime = _interstitialAdTimeValue;
}

void GameManager::RestoreFactoryIndex(int factories) {
  using engine::PlayerPrefs;
  const int last = factories - 1;
  // A key that is present is written back as used, so a bad value is mended once (an equal value
  // writes nothing).
  int reached = 0;
  if (PlayerPrefs::HasKey("LastFactory")) {
    // A factory the save holds nothing of was never paid for: it stays locked. A value the store
    // cannot read (it has said so) or out of range is decided by the floors alone.
    const SavedEntry claimed = ReadSavedInt("LastFactory");
    const bool inRange = claimed.readable && claimed.value >= 0 && claimed.value <= last;
    reached = saved_reach::ProvenReach(*levelSettings, inRange ? static_cast<int>(claimed.value) : last);
    if (claimed.readable && claimed.value != reached)
      engine::Log::Warn("Saved value of LastFactory (" + std::to_string(static_cast<int64_t>(claimed.value)) +
                        ") disagrees with the factories the save holds; factories up to " +
                        std::to_string(reached + 1) + " are unlocked");
    SetLastFactory(reached);
  }
  const bool saved = PlayerPrefs::HasKey("FactoryValue");
  FactoryValue = PlayerPrefs::GetInt("FactoryValue", saved ? reached : 0);
  if (FactoryValue < 0 || FactoryValue > last) {
    // Never a factory beyond the furthest one reached: that would unlock the ones before it.
    engine::Log::Warn("Saved FactoryValue " + std::to_string(FactoryValue) + " is out of range; opening factory " +
                      std::to_string(reached + 1));
    FactoryValue = reached;
  } else if (FactoryValue > reached && saved_reach::ProvenReach(*levelSettings, FactoryValue) < FactoryValue) {
    engine::Log::Warn("Saved FactoryValue " + std::to_string(FactoryValue) +
                      " names a factory the save holds nothing of; " + "opening factory " +
                      std::to_string(reached + 1));
    FactoryValue = reached;
  }
  if (saved) PlayerPrefs::SetInt("FactoryValue", FactoryValue);
  if (reached < FactoryValue) SetLastFactory(FactoryValue);
  // From here on this controller is the key's only writer, so the frame reads its own copy.
  lastFactory_ = PlayerPrefs::GetInt("LastFactory");
  lastFactoryKnown_ = true;
}

int GameManager::FloorNumberAt(int place) const {
  return place >= 0 && static_cast<size_t>(place) < floorNumbers_.size() ? floorNumbers_[static_cast<size_t>(place)]
                                                                         : -1;
}

int GameManager::LastFactory() const {
  return lastFactoryKnown_ ? lastFactory_ : engine::PlayerPrefs::GetInt("LastFactory");
}

void GameManager::SetLastFactory(int factory) {
  engine::PlayerPrefs::SetInt("LastFactory", factory);
  lastFactory_ = factory;
}

void GameManager::LoadFactory() {
  if (!_currentFactory) return;
  _currentFactory->_opText = _opText;
  _currentFactory->_mergeText = _mergeText;
  _currentFactory->_standText = _standText;
  _currentFactory->moneyImage = moneyImage;
  _currentFactory->tutorial = tutorial;
}

void GameManager::FactorySwitch() {
  if (!_currentFactory || (_currentFactory->progress && _currentFactory->progress2)) return;
  // The last factory has no next one: its button stays locked.
  if (!levelSettings || FactoryValue + 1 >= static_cast<int>(levelSettings->LevelOrder.size())) return;
  const bool unlocked = LastFactory() > FactoryValue;
  const double price =
      static_cast<size_t>(FactoryValue) < newMapPrice.size() ? newMapPrice[static_cast<size_t>(FactoryValue)] : 0;
  // The button is locked while the money is short; a direct call must not buy on credit either.
  if (!unlocked && _currentFactory->money < price) return;
  if (adsCanvas) adsCanvas->SetActive(false);
  _currentFactory->Save();
  OperatorController::fast() = false;
  OperatorController::doublePay() = false;
  if (!unlocked) _currentFactory->money -= price;
  // The wallet, not the display copy that may still be gliding toward it.
  money = _currentFactory->money;
  engine::PlayerPrefs::SetFloat("MainMoney", money);
  FactoryValue += 1;
  engine::PlayerPrefs::SetInt("FactoryValue", FactoryValue);
  // Saved with the move itself: a crash before the reload must not leave a factory paid for but
  // not yet recorded as reached.
  if (LastFactory() < FactoryValue) {
    SetLastFactory(FactoryValue);
    saved_reach::MarkReached(*levelSettings, FactoryValue);
  }
  StartRoutine(DelayRes(true));
}

void GameManager::FactorySwitchPrevious() {
  if (!_currentFactory || (_currentFactory->progress && _currentFactory->progress2)) return;
  if (FactoryValue <= 0) return;
  if (adsCanvas) adsCanvas->SetActive(false);
  _currentFactory->Save();
  money = _currentFactory->money;
  engine::PlayerPrefs::SetFloat("MainMoney", money);
  OperatorController::fast() = false;
  OperatorController::doublePay() = false;
  FactoryValue -= 1;
  engine::PlayerPrefs::SetInt("FactoryValue", FactoryValue);
  StartRoutine(DelayRes(true));
}

void GameManager::RestartGame() { StartRoutine(DelayRes()); }

engine::Routine GameManager::DelayRes(bool keepLastFrame) {
  co_await engine::NextFrame();
  // A switch's floor went on earning in the frame the reload waited for: its wallet goes with it.
  if (keepLastFrame && _currentFactory) _currentFactory->Save();
  engine::SceneManager& scenes = engine::World::Current().scenes();
  scenes.LoadScene(scenes.activeBuildIndex());
}

engine::Routine GameManager::LevelPriceDelay() {
  co_await engine::WaitSeconds(kLevelPriceDelay);
  CopyUnlockPrices(economySettings, newMapPrice);
}

// The simulated ad network: loads run a seeded waterfall, shown ads stay open for their length,
// and every notification waits in one queue that the driver object empties on the main thread.
#include "platform/services/SimulatedAdNetwork.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/engine/WorldOwned.h"

namespace services {
namespace {
constexpr int kNoFill = 204;
constexpr int kInjectedFailure = -1;
constexpr int kNotInitialized = -2;

// Hands the frame's game time to the network; lives on a persistent object of the running world.
class AdNetworkDriver : public engine::ComponentOf<AdNetworkDriver> {
 public:
  SimulatedAdNetwork* network = nullptr;
  void Update() override {
    // Null once the network has been destroyed, so a driver that outlives it does nothing.
    if (network) network->Deliver(engine::Time::time());
  }
};

using Slot = engine::InstalledSlot<AdMediation, SimulatedAdNetwork>;
}  // namespace

AdMediation& AdMediation::Instance() { return Slot::Get(); }

void AdMediation::SetInstance(std::unique_ptr<AdMediation> sdk) { Slot::Set(std::move(sdk)); }

// The generator is seeded from config_, not from the parameter, which has already been moved from.
// This relies on config_ being declared before rng_ in the class.
SimulatedAdNetwork::SimulatedAdNetwork(AdNetworkConfig config, bool closesByItself)
    : config_(std::move(config)), closesByItself_(closesByItself), rng_(config_.seed) {}

SimulatedAdNetwork::~SimulatedAdNetwork() {
  if (auto* d = static_cast<AdNetworkDriver*>(driver_.get())) {
    // Detaches the driver before asking for its destruction, so an Update that still runs cannot
    // reach a dead network.
    d->network = nullptr;
    d->gameObject().space().world()->Destroy(d->gameObject());
  }
}

// ---- start -----------------------------------------------------------------------------------

void SimulatedAdNetwork::SetSdkKey(const std::string& key) { sdkKey_ = key; }

void SimulatedAdNetwork::InitializeSdk() {
  if (initialized_ || initializing_) return;
  if (sdkKey_.empty()) {
    engine::Log::Error("Ad SDK not started: no SDK key was set");
    return;
  }
  // The flag takes the result of After: with no world running nothing was queued, so it stays
  // false and a later call can start again.
  initializing_ = After(config_.initializeSeconds, [this] {
    initialized_ = true;
    Notify(initHandlers_);
  });
}

void SimulatedAdNetwork::AddInitializedHandler(std::function<void()> handler) {
  // A handler is kept in the list and, if the start is already over, also queued for itself. It is
  // therefore called from the queue, not from inside this call, whichever came first.
  initHandlers_.push_back(handler);
  if (initialized_) After(0, std::move(handler));
}

// ---- full-screen ads -------------------------------------------------------------------------

void SimulatedAdNetwork::Load(AdFormat format, const std::string& adUnitId) {
  if (format == AdFormat::Banner) {
    engine::Log::Write("Banner " + adUnitId + " loads by itself once created");
    return;
  }
  // Both counters rise before the early return below, so they count requests, including those that
  // start no new load.
  ++loadsRequested_;
  Unit& unit = units_[{format, adUnitId}];
  ++unit.loads;
  if (unit.loading || unit.ready) return;  // one ad per unit at a time
  Fill fill;
  // Before the start the waterfall is not run: the load fails with zero delay, at the next
  // delivery, and uses up neither random numbers nor an injected failure.
  if (!initialized_)
    fill.error = {kNotInitialized, "SDK not initialized"};
  else
    fill = RunWaterfall();
  // Name and revenue are copied now, so the queued completion reads nothing through the pointer
  // into the configuration.
  const std::string network = fill.network ? fill.network->name : "";
  const double revenue = fill.network ? RevenueOf(*fill.network, format) : 0;
  // The outcome is already decided here; the queue only holds it back for the seconds the
  // waterfall took. Until it fires, loading blocks a second load of the same unit.
  unit.loading = After(fill.seconds, [this, format, adUnitId, fill, network, revenue] {
    Unit& u = units_[{format, adUnitId}];
    u.loading = false;
    // Loading has been cleared before the handlers run, so a failure handler may call Load again
    // at once and have it accepted.
    if (!fill.filled) return Notify(loadFailed_[format], adUnitId, fill.error);
    u.ready = AdInfo{adUnitId, Label(format), network, "", revenue};
    Notify(loaded_[format], adUnitId, *u.ready);
  });
}

int64_t SimulatedAdNetwork::loadsRequested(AdFormat format, const std::string& adUnitId) const {
  auto it = units_.find({format, adUnitId});
  return it == units_.end() ? 0 : it->second.loads;
}

bool SimulatedAdNetwork::IsReady(AdFormat format, const std::string& adUnitId) const {
  auto it = units_.find({format, adUnitId});
  return it != units_.end() && it->second.ready.has_value();
}

void SimulatedAdNetwork::Show(AdFormat format, const std::string& adUnitId, const std::string& placement) {
  auto it = units_.find({format, adUnitId});
  if (format == AdFormat::Banner || it == units_.end() || !it->second.ready) {
    engine::Log::Warn("Ad not shown: no ad is ready for " + adUnitId);
    return;
  }
  // Checked before the ready ad is taken, so a refused Show leaves it ready for a later one.
  if (open_) {
    engine::Log::Warn("Ad not shown: another ad is open");
    return;
  }
  AdInfo info = *it->second.ready;
  // One load pays for one showing: IsReady turns false here and stays so until another load fills.
  it->second.ready.reset();
  info.placement = placement;
  const bool rewarded = format == AdFormat::Rewarded;
  // The reward can't fall after the end of the ad: with a length of 5 seconds and a reward set at
  // 30, min gives 5, and both fall due together.
  const double length = rewarded ? config_.rewardedSeconds : config_.interstitialSeconds;
  const double rewardIn = rewarded ? std::min(config_.rewardAfterSeconds, length) : 0;
  // Queued work is not withdrawn when an ad closes early. If show 1 is closed and show 2 opens
  // before the reward or close of show 1 falls due, the ids differ and that entry does nothing to
  // show 2.
  const uint64_t id = nextShowId_++;
  open_ = Open{format, info, Now() + length, Now() + rewardIn, false, id};
  After(0, [this, format, adUnitId, info] {
    Notify(displayed_[format], adUnitId, info);
    Notify(revenuePaid_[format], adUnitId, info);
  });
  // Same deadline as the close, queued first: the reward always comes before the close.
  if (rewarded)
    After(rewardIn, [this, id] {
      // The grant switch is read when the reward falls due, so SetGrantsReward still counts for an
      // ad already open.
      if (open_ && open_->showId == id && config_.grantsReward) GrantReward();
    });
  if (closesByItself_)
    After(length, [this, id] {
      if (open_ && open_->showId == id) Close();
    });
}

std::optional<SimulatedAdNetwork::OpenAd> SimulatedAdNetwork::openAd() const {
  if (!open_) return std::nullopt;
  OpenAd view{open_->format, open_->info, 0, 0, open_->rewardGranted};
  const double now = Now();
  // Held at zero because an ad that waits for its close button stays open past endsAt.
  view.secondsLeft = std::max(0.0, open_->endsAt - now);
  if (open_->format == AdFormat::Rewarded && !open_->rewardGranted && config_.grantsReward)
    view.rewardSecondsLeft = std::max(0.0, open_->rewardAt - now);
  return view;
}

void SimulatedAdNetwork::CloseOpenAd() {
  if (open_) Close();
}

// Needs an open ad. The flag is set and the info copied before the handlers run, since one of them
// may call CloseOpenAd, which empties open_.
void SimulatedAdNetwork::GrantReward() {
  open_->rewardGranted = true;
  const AdInfo info = open_->info;
  Notify(rewardHandlers_, info.adUnitIdentifier, AdReward{"Reward", 1}, info);
}

// Needs an open ad. The slot is freed at once while the hidden notification goes through the
// queue, so a hidden handler finds it free and may show the next ad.
void SimulatedAdNetwork::Close() {
  const AdFormat format = open_->format;
  const AdInfo info = open_->info;
  open_.reset();
  After(0, [this, format, info] { Notify(hidden_[format], info.adUnitIdentifier, info); });
}

// ---- banners ---------------------------------------------------------------------------------

void SimulatedAdNetwork::CreateBanner(const std::string& adUnitId, BannerPosition position) {
  if (!initialized_) {
    engine::Log::Warn("Banner " + adUnitId + " not created: the ad SDK has not started");
    return;
  }
  // Creating an existing banner again only moves it. Only the first creation starts a load,
  // because each load queues its own successor and a second start would double the refreshes.
  auto [it, made] = banners_.try_emplace(adUnitId);
  it->second.view.adUnitId = adUnitId;
  it->second.view.position = position;
  if (made) LoadBanner(adUnitId);
}

void SimulatedAdNetwork::SetBannerBackgroundColor(const std::string& adUnitId, engine::Color color) {
  if (auto it = banners_.find(adUnitId); it != banners_.end()) it->second.view.backgroundColor = color;
}

void SimulatedAdNetwork::ShowBanner(const std::string& adUnitId) {
  auto it = banners_.find(adUnitId);
  if (it == banners_.end() || it->second.view.shown) return;  // not created yet: shown once it is
  it->second.view.shown = true;
  // Without a fill there is nothing to count yet; the load's completion reports the impression if
  // the banner is shown by then. Showing again after HideBanner counts anew.
  if (it->second.filled) BannerImpression(it->second);
}

void SimulatedAdNetwork::HideBanner(const std::string& adUnitId) {
  if (auto it = banners_.find(adUnitId); it != banners_.end()) it->second.view.shown = false;
}

std::vector<SimulatedAdNetwork::BannerView> SimulatedAdNetwork::banners() const {
  std::vector<BannerView> out;
  for (const auto& [id, b] : banners_) out.push_back(b.view);
  return out;
}

// Runs one turn of the refresh cycle. The wait starts when the load completes, so a 2 second load
// with a 10 second refresh puts the next load about 12 seconds after this one. A failed turn
// leaves the earlier fill, network name and revenue in place.
void SimulatedAdNetwork::LoadBanner(const std::string& adUnitId) {
  ++loadsRequested_;
  const Fill fill = RunWaterfall();
  const std::string network = fill.network ? fill.network->name : "";
  const double revenue = fill.network ? fill.network->bannerRevenue : 0;
  After(fill.seconds, [this, adUnitId, fill, network, revenue] {
    auto it = banners_.find(adUnitId);
    if (it == banners_.end()) return;
    Banner& b = it->second;
    if (fill.filled) {
      b.filled = true;
      b.view.networkName = network;
      b.revenue = revenue;
      Notify(loaded_[AdFormat::Banner], adUnitId, AdInfo{adUnitId, Label(AdFormat::Banner), network, "", revenue});
      if (b.view.shown) BannerImpression(b);
    } else {
      Notify(loadFailed_[AdFormat::Banner], adUnitId, fill.error);
    }
    // The banner refreshes for as long as it exists: one queued load at a time.
    After(config_.bannerRefreshSeconds, [this, adUnitId] { LoadBanner(adUnitId); });
  });
}

void SimulatedAdNetwork::BannerImpression(Banner& banner) {
  const AdInfo info{banner.view.adUnitId, Label(AdFormat::Banner), banner.view.networkName, "", banner.revenue};
  // The info is captured by value, so a refresh that changes the banner before delivery does not
  // alter what this impression reports.
  After(0, [this, info] {
    Notify(displayed_[AdFormat::Banner], info.adUnitIdentifier, info);
    Notify(revenuePaid_[AdFormat::Banner], info.adUnitIdentifier, info);
  });
}

// ---- handlers --------------------------------------------------------------------------------

void SimulatedAdNetwork::AddLoadedHandler(AdFormat f, AdHandler h) { loaded_[f].push_back(std::move(h)); }
void SimulatedAdNetwork::AddLoadFailedHandler(AdFormat f, FailHandler h) { loadFailed_[f].push_back(std::move(h)); }
void SimulatedAdNetwork::AddDisplayedHandler(AdFormat f, AdHandler h) { displayed_[f].push_back(std::move(h)); }
void SimulatedAdNetwork::AddHiddenHandler(AdFormat f, AdHandler h) { hidden_[f].push_back(std::move(h)); }
void SimulatedAdNetwork::AddRevenuePaidHandler(AdFormat f, AdHandler h) { revenuePaid_[f].push_back(std::move(h)); }
void SimulatedAdNetwork::AddRewardHandler(RewardHandler h) { rewardHandlers_.push_back(std::move(h)); }

// ---- the queue -------------------------------------------------------------------------------

void SimulatedAdNetwork::Deliver(double now) {
  // Work queued while delivering waits for the next frame, so a handler that asks for more can
  // never keep this frame busy.
  const uint64_t horizon = nextSeq_;
  // Each round searches the whole queue for the earliest due entry, ties going to the lower seq.
  // At time 10, entries (due 9, seq 4), (9, 2) and (8, 5) fire as seq 5, 2, 4. With nextSeq_ at 6
  // on entry, anything queued meanwhile gets 6 or more and waits.
  for (;;) {
    auto next = pending_.end();
    for (auto it = pending_.begin(); it != pending_.end(); ++it)
      if (it->due <= now && it->seq < horizon &&
          (next == pending_.end() || it->due < next->due || (it->due == next->due && it->seq < next->seq)))
        next = it;
    if (next == pending_.end()) return;
    // Moved out and erased before it runs: the work may add to or clear pending_, which would
    // invalidate the iterator and destroy a function still running. The search starts afresh
    // afterwards for the same reason.
    auto fire = std::move(next->fire);
    pending_.erase(next);
    fire();
  }
}

// Even zero seconds means a later delivery, never a call from here; negative delays count as zero.
// EnsureDriver must come first, as it may clear the queue left by an ended world.
bool SimulatedAdNetwork::After(double seconds, std::function<void()> fire) {
  if (!EnsureDriver()) {
    engine::Log::Warn("Ad network notification dropped: no world is running");
    return false;
  }
  pending_.push_back({Now() + std::max(0.0, seconds), nextSeq_++, std::move(fire)});
  return true;
}

bool SimulatedAdNetwork::EnsureDriver() {
  if (driver_) return true;
  if (hadDriver_) {
    // The world the queue belonged to has ended; its deadlines mean nothing in a new one.
    pending_.clear();
    open_.reset();
    // A start cut off halfway becomes possible again, while a finished one stays finished.
    initializing_ = initialized_;
    // The completions that would have cleared these flags went with the queue; left set, they
    // would make Load return early for good.
    for (auto& [key, unit] : units_) unit.loading = false;
  }
  engine::World* world = engine::World::CurrentOrNull();
  if (!world) return false;
  engine::GameObject& object = world->CreateObject("SimulatedAdNetwork");
  world->DontDestroyOnLoad(object);
  auto& driver = object.AddComponent<AdNetworkDriver>();
  driver.network = this;
  driver_.Reset(&driver);
  hadDriver_ = true;
  return true;
}

double SimulatedAdNetwork::Now() const {
  engine::World* world = engine::World::CurrentOrNull();
  return world ? world->time().time : 0;
}

// Keeps the upper 24 of the generator's 32 bits and divides by 2^24, giving a value from 0 up to
// but not including 1. A fill rate of 1 therefore always fills and a rate of 0 never does.
double SimulatedAdNetwork::Random() { return static_cast<double>(rng_() >> 8) / static_cast<double>(1u << 24); }

SimulatedAdNetwork::Fill SimulatedAdNetwork::RunWaterfall() {
  Fill fill;
  // Short-circuiting matters here: failAllLoads leaves the failNextLoads count untouched, and a
  // random number is drawn only when failProbability is above zero, so the seeded sequence is
  // unchanged while that is off.
  const bool injected = config_.failAllLoads || (config_.failNextLoads > 0 && config_.failNextLoads-- > 0) ||
                        (config_.failProbability > 0 && Random() < config_.failProbability);
  if (injected) {
    fill.seconds = config_.networks.empty() ? 0 : config_.networks.front().loadSeconds;
    fill.error = {kInjectedFailure, "Simulated load failure"};
    return fill;
  }
  // Networks are asked in configured order and the waiting adds up: if the first declines after 1
  // second and the second fills after 2, the load takes 3. When none fills, the failure arrives
  // after the sum of all.
  for (const auto& n : config_.networks) {
    fill.seconds += n.loadSeconds;
    if (Random() < n.fillRate) {
      fill.filled = true;
      fill.network = &n;
      return fill;
    }
  }
  fill.error = {kNoFill, "No Fill"};
  return fill;
}

double SimulatedAdNetwork::RevenueOf(const AdNetworkConfig::Network& n, AdFormat format) {
  switch (format) {
    case AdFormat::Interstitial: return n.interstitialRevenue;
    case AdFormat::Rewarded: return n.rewardedRevenue;
    case AdFormat::Banner: return n.bannerRevenue;
  }
  return 0;
}

const char* SimulatedAdNetwork::Label(AdFormat format) {
  switch (format) {
    case AdFormat::Interstitial: return "INTER";
    case AdFormat::Rewarded: return "REWARDED";
    case AdFormat::Banner: return "BANNER";
  }
  return "";
}

// ---- installation ----------------------------------------------------------------------------

SimulatedAdNetwork& InstallSimulatedAdNetwork(const std::string& configPath, bool closesByItself) {
  std::optional<AdNetworkConfig> config;
  // A path that yields no configuration is not fatal: the content file is tried next, then the
  // built-in defaults.
  if (!configPath.empty()) config = AdNetworkConfig::FromFile(configPath);
  if (!config) config = AdNetworkConfig::FromFile((engine::Resources::contentRoot() / "ads/network.json").string());
  if (!config) config = AdNetworkConfig{};
  auto network = std::make_unique<SimulatedAdNetwork>(std::move(*config), closesByItself);
  // Taken before ownership moves to the slot; the caller gets a plain reference that does not keep
  // the network alive.
  SimulatedAdNetwork& ref = *network;
  AdMediation::SetInstance(std::move(network));
  return ref;
}

}  // namespace services

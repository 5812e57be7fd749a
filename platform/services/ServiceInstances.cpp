// The installed instance of each small outside service, and what serves before one is installed:
// silent analytics and attribution (a run that reports nothing), logging social, game-analytics
// and haptics stand-ins, and sound that plays nothing.
#include <memory>

#include "platform/analytics_service.h"
#include "platform/attribution_sdk.h"
#include "platform/audio.h"
#include "platform/engine/WorldOwned.h"
#include "platform/game_analytics.h"
#include "platform/haptics.h"
#include "platform/services/DesktopGameAnalytics.h"
#include "platform/services/DesktopHaptics.h"
#include "platform/services/DesktopSocialSdk.h"
#include "platform/social_sdk.h"

namespace services {
namespace {
class SilentAnalytics : public AnalyticsService {
 public:
  void LogEvent(const std::string&, const std::vector<AnalyticsParameter>&) override {}
};

class SilentAttribution : public AttributionSdk {
 public:
  void Start(const AttributionConfig&) override {}
  void TrackAdRevenue(const AdRevenueReport&) override {}
};

// The simulator's and the tests' sound: raising one is a call that returns.
class SilentAudio : public Audio {
 public:
  void Play(std::string_view, float) override {}
  void SetMusic(std::string_view) override {}
  void SetMuted(bool) override {}
};

// One slot per service, held by the running world: the installed instance, or the fallback made
// on first use.
template <class Interface, class Fallback>
Interface& Slot() {
  return engine::InstalledSlot<Interface, Fallback>::Get();
}

template <class Interface, class Fallback>
void Replace(std::unique_ptr<Interface> next) {
  engine::InstalledSlot<Interface, Fallback>::Set(std::move(next));
}
}  // namespace

AnalyticsService& AnalyticsService::Instance() { return Slot<AnalyticsService, SilentAnalytics>(); }
void AnalyticsService::SetInstance(std::unique_ptr<AnalyticsService> s) {
  Replace<AnalyticsService, SilentAnalytics>(std::move(s));
}

AttributionSdk& AttributionSdk::Instance() { return Slot<AttributionSdk, SilentAttribution>(); }
void AttributionSdk::SetInstance(std::unique_ptr<AttributionSdk> s) {
  Replace<AttributionSdk, SilentAttribution>(std::move(s));
}

SocialSdk& SocialSdk::Instance() { return Slot<SocialSdk, DesktopSocialSdk>(); }
void SocialSdk::SetInstance(std::unique_ptr<SocialSdk> s) { Replace<SocialSdk, DesktopSocialSdk>(std::move(s)); }

GameAnalytics& GameAnalytics::Instance() { return Slot<GameAnalytics, DesktopGameAnalytics>(); }
void GameAnalytics::SetInstance(std::unique_ptr<GameAnalytics> s) {
  Replace<GameAnalytics, DesktopGameAnalytics>(std::move(s));
}

Haptics& Haptics::Instance() { return Slot<Haptics, DesktopHaptics>(); }
void Haptics::SetInstance(std::unique_ptr<Haptics> s) { Replace<Haptics, DesktopHaptics>(std::move(s)); }

Audio& Audio::Instance() { return Slot<Audio, SilentAudio>(); }
void Audio::SetInstance(std::unique_ptr<Audio> s) { Replace<Audio, SilentAudio>(std::move(s)); }

}  // namespace services

// Banner ads: created at the bottom centre once the SDK is up and the banner group is loaded,
// withheld when the group disables it (authored or remotely), and the holder's uniqueness.
#include "framework/ads/BannerGameObject.h"
#include "platform/services/StaticRemoteConfigService.h"
#include "tests/framework/ads/ads_fixture.h"

using namespace adstest;

namespace {

struct BannerTest : AdsFixture {
  // Removes the remote values as well, so they do not reach the next test.
  void TearDown() override {
    services::RemoteConfigService::SetDefaultInstance(nullptr);
    AdsFixture::TearDown();
  }
  // Keys have the form group_field, as in "BannerSettings_disabled", and values are text. Call it
  // before VelmoraAds::Initialize, since the group is loaded once the SDK is up.
  void RemoteValues(std::vector<std::pair<std::string, std::string>> values) {
    services::RemoteConfigService::SetDefaultInstance(
        std::make_unique<services::StaticRemoteConfigService>(std::move(values)));
  }
  // Needs Build first, because it copies the banner pointer. A persistent holder that finds
  // another one alive is destroyed, so the returned reference may not last beyond the next frame.
  BannerGameObject& MakeHolder(bool persist) {
    engine::World::Batch batch(world);  // wired before its Awake, as a scene builder does
    auto& h = world.CreateObject("Banner").AddComponent<BannerGameObject>();
    h.adUnit = banner;
    h.persist = persist;
    return h;
  }
  // True for exactly one shown banner; a duplicate fails it as surely as a missing one. The size
  // test also guards the index.
  bool BannerShown() const {
    const auto views = net->banners();
    return views.size() == 1 && views[0].shown;
  }
};

}  // namespace

TEST_F(BannerTest, OnceTheSdkIsUpTheBannerIsCreatedAtTheBottomCentreInItsColourAndShown) {
  Build();
  EXPECT_TRUE(net->banners().empty());
  VelmoraAds::Initialize();
  Run(1);
  const auto views = net->banners();
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(views[0].adUnitId, kBannerId);
  EXPECT_EQ(views[0].position, services::BannerPosition::BottomCenter);
  EXPECT_EQ(views[0].backgroundColor, (engine::Color{0.1f, 0.2f, 0.3f, 1}));
  EXPECT_TRUE(views[0].shown);
  // The whole list is compared, so loading a further group at start-up would fail here too.
  EXPECT_EQ(Velmora::GameOps::RemoteConfig::LoadedGroups(), Lines{"BannerSettings"});
}

TEST_F(BannerTest, AnAuthoredSwitchKeepsTheBannerAwayWithOneLinePerRequest) {
  configureBanner = [](BannerSettings& s) { s.disabled = true; };
  Build();
  VelmoraAds::Initialize();
  Run(1);
  EXPECT_TRUE(net->banners().empty());
  // The SDK's start makes the first request by itself; the explicit Show below adds the second
  // line.
  EXPECT_EQ(log.Count("Banner Disabled"), 1u);
  banner->Show();
  EXPECT_EQ(log.Count("Banner Disabled"), 2u);
}

TEST_F(BannerTest, ARemoteSwitchAppliesFromTheLoadAfterTheSdkStartsNotBefore) {
  RemoteValues({{"BannerSettings_disabled", "true"}});
  Build();
  MakeHolder(true);
  Frames(1);  // the holder's start comes before the remote load: the authored value applies
  EXPECT_FALSE(log.Contains("Banner Disabled"));
  VelmoraAds::Initialize();
  Run(1);
  // The load writes the remote text "true" into the settings asset, over the authored false.
  EXPECT_TRUE(bannerSettings->disabled);
  EXPECT_TRUE(net->banners().empty());
  EXPECT_EQ(log.Count("Banner Disabled"), 1u);
  banner->Show();  // a holder starting after the load
  EXPECT_EQ(log.Count("Banner Disabled"), 2u);
}

TEST_F(BannerTest, AHolderThatStartsBeforeTheBannerExistsLeavesTheShowToCreate) {
  Build();
  MakeHolder(true);
  Frames(1);
  // The holder has already asked for the banner, but a request before the SDK is up creates
  // nothing. The later creation shows the banner without being asked again.
  EXPECT_TRUE(net->banners().empty());
  VelmoraAds::Initialize();
  Run(1);
  EXPECT_TRUE(BannerShown());
}

TEST_F(BannerTest, APersistentHolderStaysUniqueAcrossScenes) {
  world.scenes().Register(1, "Main", [this] { MakeHolder(true); });
  Build();
  world.scenes().LoadSceneNow(1);
  // A Ref turns false when its object is destroyed, so comparing through it shows that the first
  // holder is still the live one.
  engine::Ref<BannerGameObject> first = BannerGameObject::_instance();
  ASSERT_TRUE(first);
  world.scenes().LoadSceneNow(1);
  Frames(1);
  EXPECT_EQ(BannerGameObject::_instance().get(), first.get());
  EXPECT_EQ(world.FindObjectsOfType<BannerGameObject>().size(), 1u);
}

TEST_F(BannerTest, AHolderThatDoesNotPersistShowsAgainOnEveryLoadOfItsScene) {
  configureBanner = [](BannerSettings& s) { s.disabled = true; };  // each show then leaves a line
  world.scenes().Register(1, "Main", [this] { MakeHolder(false); });
  Build();
  for (int load = 0; load < 2; ++load) {
    world.scenes().LoadSceneNow(1);
    Frames(1);
  }
  // The SDK is never started here, so both lines come from the holders, one for each load.
  EXPECT_EQ(log.Count("Banner Disabled"), 2u);
  EXPECT_FALSE(BannerGameObject::_instance());
}

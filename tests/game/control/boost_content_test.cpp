// The boosts are the scene's content: a third boost declared in the scene file alone is offered,
// granted through its own rewarded placements, runs on its own timer and ends, beside the two the
// game ships with; a boost the controller cannot run is left out with one line.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "framework/ads/RewardedGameObject.h"
#include "tests/game/MainSceneFixture.h"

namespace gametest {
namespace {

namespace fs = std::filesystem;

// A third boost: triple pay for 8 seconds, offered on the 8th purchase.
const char* const kTriplePay = R"({
  "key": "x3", "multiplies": "pay", "multiplier": 3, "offerAt": 7, "_bustTimeValue": 8, "_fillFloat": 0.125,
  "button": {"widget": "X3Button", "caption": "3x PAY", "rewarded": "TRIPLE_PAY_BOOST"},
  "timer": {"widget": "X3TimeText"},
  "offer": {"widget": "X3Tab", "title": "3x PAY for 8 s?", "rewarded": "TRIPLE_PAY_OFFER"}})";

// The game's content in a folder of its own, with the scene's boost list as a test writes it.
struct SceneContent : MainSceneFixture {
  // Taken when the fixture is constructed, before SetUp moves the content root, so that TearDown
  // can put it back.
  fs::path oldRoot = engine::Resources::contentRoot();
  fs::path root;

  void SetUp() override {
    // A writable array, because mkdtemp replaces the X's in place. The unique folder keeps tests
    // that run at the same time apart.
    char dir[] = "/tmp/boost-content-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    root = dir;
    fs::copy(oldRoot, root, fs::copy_options::recursive);
    // From here on, content is read from the copy, so a test can edit the scene and leave the real
    // files untouched. Edits have to be made before Boot builds the scene.
    engine::Resources::SetContentRoot(root);
  }
  // The root goes back before the copy is deleted. The base fixture's destructor runs after this
  // and reloads the tier table from the content folder, which must exist by then.
  void TearDown() override {
    engine::Resources::SetContentRoot(oldRoot);
    fs::remove_all(root);
  }
  // Appends a boost (a JSON object) to the scene's list.
  void AddBoost(const std::string& entry) {
    const fs::path file = root / "scenes" / "MainScene.json";
    // The temporary stream closes at the end of this statement, before the same file is opened for
    // writing below.
    engine::Json scene = engine::Json::parse(std::ifstream(file));
    // Added at the end, so the new boost comes after the two shipped ones, both in the row of
    // timers and when keys clash.
    scene["boosts"].push_back(engine::Json::parse(entry));
    std::ofstream(file) << scene.dump(2);
  }
  // The rewarded placement of that name, as the scene wired it.
  const Velmora::Ads::RewardedPlacement& Placement(const std::string& name) {
    // Needs a booted scene, as the holder is used without a null check. The returned reference
    // points into the holder's list and goes with the scene.
    auto* holder = engine::FindObjectOfType<Velmora::Ads::RewardedGameObject>();
    for (const auto& p : holder->placements)
      if (p.placementName == name) return p;
    throw std::out_of_range("no rewarded placement " + name);
  }
  bool Running(const char* key) { return boost(key).running; }
  // Inactive children are searched too, so the buttons of a closed popup are found; null if none
  // has the name.
  engine::Button* Named(engine::GameObject& tab, const std::string& name) {
    std::vector<engine::Button*> buttons;
    tab.GetComponentsInChildren(buttons, true);
    for (auto* b : buttons)
      if (b->gameObject().name() == name) return b;
    return nullptr;
  }
};

struct ThirdBoost : SceneContent {
  void SetUp() override {
    SceneContent::SetUp();
    // After the base SetUp, which makes the copy to be edited, and before the Boot in each test.
    AddBoost(kTriplePay);
  }
};

TEST_F(ThirdBoost, IsOfferedOnItsOwnCountBetweenTheOtherTwoAndSavedUnderItsOwnKey) {
  Boot();
  ASSERT_EQ(gm().boosts.size(), 3u);
  factory().money = 0;
  std::map<std::string, int> openedOn;  // the purchase that opened each popup
  for (int purchase = 1; purchase <= 12; ++purchase) {
    // No frame runs and there is no money, so the calls alone move the offer count on.
    gm().AddOperator();
    // Popups stay open through later rounds, so only the first round that finds one open is noted.
    for (const Boost& b : gm().boosts)
      if (b.tab->activeSelf() && !openedOn.count(b.key)) openedOn[b.key] = purchase;
  }
  // offerAt counts the purchases already made: 7 behind it means that the eighth opens the x3
  // offer.
  EXPECT_EQ(openedOn, (std::map<std::string, int>{{"x2", 6}, {"x3", 8}, {"x4", 11}}));
  // No reward was taken, so opening the offer is enough to save the boost's key.
  for (const char* key : {"x2", "x3", "x4"}) EXPECT_EQ(store->GetInt(key), 1) << key;
}

TEST_F(ThirdBoost, TakenFromItsPopupItRunsOnItsOwnTimerAndEndsWhileTheOtherTwoStayIdle) {
  Boot();
  factory().money = 0;
  // Stands move the same count as workers: the sixth call opens the x2 offer and the eighth the x3
  // one.
  for (int i = 0; i < 8; ++i) gm().AddStand();
  // Turns down the x2 offer first, so that only x3 is taken below.
  gm().NoX2Price();
  ASSERT_TRUE(boost("x3").tab->activeSelf());
  const auto& offer = Placement("TRIPLE_PAY_OFFER");
  // Ties the placement to the popup's own Accept button before its reward is raised by hand.
  ASSERT_EQ(offer.showButton, Named(*boost("x3").tab, "Accept"));
  offer.onRewardReceived.Invoke();  // the rewarded ad pays out
  Frames(1);
  EXPECT_FALSE(boost("x3").tab->activeSelf());
  EXPECT_TRUE(gm()._gameCanvas->activeSelf());
  EXPECT_TRUE(Running("x3"));
  // The x2 boost is idle, so the pay multiplier is the new boost's 3 alone.
  EXPECT_EQ(GameManager::RewardPriceMultp(), 3);
  EXPECT_TRUE(OperatorController::doublePay());
  EXPECT_EQ(boost("x3").BustTimeText->text, "00:08");
  EXPECT_TRUE(boost("x3").BustTimeText->gameObject().activeSelf());
  EXPECT_FALSE(Running("x2"));
  EXPECT_FALSE(Running("x4"));
  EXPECT_FALSE(boost("x2").BustTimeText->gameObject().activeSelf());
  // The entry multiplies pay, so the speed must stay as it was.
  EXPECT_EQ(GameManager::RewardSpeedMultp(), 1);
  // A little over the boost's 8 seconds, which leaves time for it to close.
  Seconds(8.3);
  EXPECT_FALSE(Running("x3"));
  EXPECT_FALSE(boost("x3").bustOpen);
  EXPECT_EQ(GameManager::RewardPriceMultp(), 1);
  EXPECT_FALSE(OperatorController::doublePay());
  EXPECT_TRUE(boost("x3").button->activeSelf()) << "its button is back once it ends";
}

TEST_F(ThirdBoost, ItsButtonShowsFromTheNextStartAndItsAdGrantsIt) {
  // Seeded before Boot, as a game that had already been offered the boost would have saved it. The
  // other two keys are unset, so their buttons stay hidden.
  SeedInt("x3", 1);
  Boot();
  EXPECT_TRUE(boost("x3").button->activeSelf());
  EXPECT_FALSE(boost("x2").button->activeSelf());
  EXPECT_FALSE(boost("x4").button->activeSelf());
  const auto& ad = Placement("TRIPLE_PAY_BOOST");
  ASSERT_EQ(ad.showButton, boost("x3").button->GetComponent<engine::Button>());
  // The press and the reward are separate steps here, so that the button's hiding can be checked
  // before any reward arrives.
  world->input().PressButton(*ad.showButton);
  Frames(1);
  EXPECT_FALSE(boost("x3").button->activeSelf()) << "hidden for the boost's length, whatever the ad does";
  ad.onRewardReceived.Invoke();
  Frames(1);
  EXPECT_TRUE(Running("x3"));
  Seconds(8.3);
  EXPECT_FALSE(Running("x3"));
  EXPECT_TRUE(boost("x3").button->activeSelf());
}

TEST_F(ThirdBoost, RunsBesideTheDoublePayBoostTheirMultipliersCombiningUntilItEnds) {
  Boot();
  // Starts the double-pay boost; with x3 granted next, the multipliers are multiplied and not
  // added, 2 * 3 = 6.
  gm().PaymentReward();
  gm().GrantBoost(gm().BoostSavedAs("x3"));
  Frames(1);
  EXPECT_EQ(GameManager::RewardPriceMultp(), 6);
  Seconds(8.3);
  EXPECT_FALSE(Running("x3"));
  EXPECT_TRUE(Running("x2"));
  EXPECT_EQ(GameManager::RewardPriceMultp(), 2) << "the double-pay boost runs on";
  EXPECT_TRUE(OperatorController::doublePay());
  // Brings the total to about 20.3 s since both were granted, past the end of the longer one as
  // well.
  Seconds(12);
  EXPECT_FALSE(Running("x2"));
  EXPECT_EQ(GameManager::RewardPriceMultp(), 1);
  EXPECT_FALSE(OperatorController::doublePay());
}

TEST_F(ThirdBoost, ThreeTimersStandInARowInTheListsOrderAndEachReturnsAsItCloses) {
  Boot();
  gm().PaymentReward();
  // Frames between the grants let each timer open before the next one joins the row.
  Frames(2);
  gm().SpeedReward();
  Frames(2);
  gm().GrantBoost(gm().BoostSavedAs("x3"));
  Seconds(0.3);
  // Read from the scene, so the expected places follow its spacing: neighbours stand 2 * dx apart,
  // centred on 0.
  const float dx = gm()._bustTextMoveX;
  auto x = [this](const char* key) { return boost(key).BustTimeText->transform().localPosition().x; };
  EXPECT_FLOAT_EQ(x("x2"), 2 * dx);
  EXPECT_FLOAT_EQ(x("x4"), 0);
  EXPECT_FLOAT_EQ(x("x3"), -2 * dx);
  Seconds(8.3);
  // A closed timer goes back to the centre, ready to be placed again on its next run.
  EXPECT_FLOAT_EQ(x("x3"), 0);
  EXPECT_FLOAT_EQ(x("x2"), 2 * dx) << "the others keep their places";
}

// ---- boosts the controller cannot run -----------------------------------------------------------

struct BadBoost {
  // Used as the test's name suffix, so it must be unique and hold only letters, digits or
  // underscores.
  const char* name;
  const char* head;  // the entry's key, effect and multiplier
  const char* why;   // what its one line says of it
};
// Without this, GoogleTest would print the raw bytes of the three pointers.
void PrintTo(const BadBoost& b, std::ostream* os) { *os << b.name; }

class BadBoosts : public SceneContent, public ::testing::WithParamInterface<BadBoost> {};

TEST_P(BadBoosts, AreLeftOutWithOneLineAndTheSceneRunsTheOthers) {
  // The head goes straight after the opening brace and the fixed part starts with a comma, so a
  // head must hold whole members and no trailing comma. The rest of the entry is the same for each
  // case, which leaves the head as the reason for refusal.
  AddBoost(std::string("{") + GetParam().head +
           R"(, "offerAt": 3, "button": {"widget": "B", "rewarded": "B"}, "timer": {"widget": "T"},
              "offer": {"widget": "O", "rewarded": "O"}})");
  // Starts before Boot, because the line is logged while the scene is being built.
  engine::Log::Capture log;
  Boot();
  EXPECT_EQ(log.Count(std::string(" in scenes/MainScene.json ") + GetParam().why + "; the scene goes on without it"),
            1u)
      << testing::PrintToString(log.lines());
  ASSERT_EQ(gm().boosts.size(), 2u);
  EXPECT_EQ(gm().boosts[0].key, "x2");
  EXPECT_EQ(gm().boosts[1].key, "x4");
  // The refused entry must not disturb the wiring of the others, which matters most when it reuses
  // the key x2.
  EXPECT_EQ(gm().boosts[0].button->GetComponent<engine::Button>(), Placement("PAY_BOOST").showButton);
  gm().SpeedReward();
  Frames(1);
  EXPECT_EQ(GameManager::RewardSpeedMultp(), 2);
}

// The key x2 belongs to a shipped boost earlier in the list, so in that case the added entry is
// the one refused. Two cases give no multiplier and are still refused for their key or effect.
INSTANTIATE_TEST_SUITE_P(Boosts, BadBoosts,
                         ::testing::Values(BadBoost{"UnknownEffect", R"("key": "x5", "multiplies": "luck")",
                                                    R"(multiplies "luck", which is neither "speed" nor "pay")"},
                                           BadBoost{"KeyTaken", R"("key": "x2", "multiplies": "speed")",
                                                    "is saved under the key of an earlier boost"},
                                           BadBoost{"NoKey", R"("key": "", "multiplies": "pay")", "has no saved key"},
                                           BadBoost{"ZeroMultiplier",
                                                    R"("key": "x5", "multiplies": "speed", "multiplier": 0)",
                                                    "has a multiplier that is not above 0"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gametest

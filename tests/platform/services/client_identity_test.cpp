// The install's identity that remote-config requests carry: a random id kept in the save, and the
// percentile rule a server can compute on its own.
#include <gtest/gtest.h>

#include <array>
#include <set>

#include "platform/engine.h"
#include "platform/services/ClientIdentity.h"

using services::ClientIdentity;

// The eight digits are read as an unsigned 32-bit number. The first id's value is above
// 2147483647, so a signed reading would give another percentile and disagree with the server.
TEST(ClientIdentity, ThePercentileIsTheFirstEightHexDigitsOfTheIdsSha256ModuloAHundred) {
  // SHA-256 of the first id begins db8055e0 (3682620896), of the second 0ff9bc33 (268024883).
  EXPECT_EQ(ClientIdentity::PercentileOf("00000000-0000-4000-8000-000000000000"), 96);
  EXPECT_EQ(ClientIdentity::PercentileOf("1b4e28ba-2fa1-4d2b-883f-0016d3cca427"), 83);
}

TEST(ClientIdentity, NewIdsAreRandomVersionFourUuidsSpreadOverEveryTenthOfTheInstalls) {
  std::set<std::string> ids;
  std::array<int, 10> tenths{};
  for (int i = 0; i < 2000; ++i) {
    const std::string id = ClientIdentity::NewInstanceId();
    ASSERT_TRUE(ClientIdentity::IsInstanceId(id)) << id;
    // In the 8-4-4-4-12 layout, index 14 holds the version digit and index 19 the variant digit,
    // which is 8, 9, a or b.
    EXPECT_EQ(id[14], '4') << id;
    EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos) << id;
    ids.insert(id);
    // Percentiles run from 0 to 99, so 83 falls into tenth 8; a value of 100 would index past the
    // array.
    ++tenths[ClientIdentity::PercentileOf(id) / 10];
  }
  EXPECT_EQ(ids.size(), 2000u);
  // An even spread puts about 200 of the 2000 ids into each tenth, so a floor of 100 leaves ample
  // room for chance.
  for (int n : tenths) EXPECT_GT(n, 100) << "a share of installs no id falls into";
}

TEST(ClientIdentity, TheIdIsMadeOnceAndKeptAndAStoredIdNotOfOurMakingIsReplacedWithOneLine) {
  auto store = engine::MakeMemoryPreferenceStore();
  const ClientIdentity first = ClientIdentity::LoadOrCreate(store.get());
  EXPECT_EQ(store->GetString(ClientIdentity::kInstanceIdKey), first.instanceId);
  // The second call must read the stored id; a new one would move the install to another
  // percentile.
  EXPECT_EQ(ClientIdentity::LoadOrCreate(store.get()).instanceId, first.instanceId);
  EXPECT_EQ(first.percentile, ClientIdentity::PercentileOf(first.instanceId));

  // Plain text, capital letters, missing dashes and one digit too many. Capitals matter because
  // the hash is taken over the text, so the same id in another case gives another percentile.
  for (const char* bad : {"garbage", "1B4E28BA-2FA1-4D2B-883F-0016D3CCA427", "1b4e28ba2fa14d2b883f0016d3cca427",
                          "1b4e28ba-2fa1-4d2b-883f-0016d3cca4270"}) {
    SCOPED_TRACE(bad);
    // Made anew for each value, so the counts below belong to that value alone.
    engine::Log::Capture log;
    store->SetString(ClientIdentity::kInstanceIdKey, bad);
    const ClientIdentity fresh = ClientIdentity::LoadOrCreate(store.get());
    EXPECT_TRUE(ClientIdentity::IsInstanceId(fresh.instanceId));
    EXPECT_EQ(store->GetString(ClientIdentity::kInstanceIdKey), fresh.instanceId);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.Count("The stored remote config instance id is not one this client makes"), 1u);
  }
}

// What a run changes belongs to its world: worlds on two threads at once each see only their own
// settings assets, date-time and services, and an installed service reaches the worlds it should.
#include <gtest/gtest.h>

#include <barrier>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "platform/engine.h"
#include "platform/engine/DateTimeClock.h"
#include "platform/engine/WorldOwned.h"

using namespace engine;

namespace {
struct Plain : SettingsAsset {
  const FieldTable& Fields() const override {
    static const FieldTable t;
    return t;
  }
};

struct Service {
  virtual ~Service() = default;
  virtual std::string Who() const = 0;
};
struct Fallback : Service {
  std::string Who() const override { return "fallback"; }
};
struct Named : Service {
  explicit Named(std::string name) : name(std::move(name)) {}
  std::string Who() const override { return name; }
  std::string name;
};
using Slot = InstalledSlot<Service, Fallback>;

// What one world saw of its own state while the other played beside it.
struct Seen {
  bool current = true, asset = true, clock = true, service = true;
};

void Play(int id, std::barrier<>& bothAlive, Seen& seen) {
  World world;
  const auto fixed = DateTimeClock::TimePoint{} + std::chrono::hours(1000 * (id + 1));
  DateTimeClock::SetSource([fixed] { return fixed; });
  auto asset = std::make_unique<Plain>();
  asset->name = "Group";
  SettingsAsset* mine = asset.get();
  Assets::Put(std::move(asset));
  Slot::Set(std::make_unique<Named>("world " + std::to_string(id)));
  bothAlive.arrive_and_wait();
  for (int i = 0; i < 2000; ++i) {
    seen.current = seen.current && World::CurrentOrNull() == &world;
    seen.asset = seen.asset && Assets::Find("Group") == mine && Assets::All().size() == 1;
    seen.clock = seen.clock && DateTimeClock::Now() == fixed;
    seen.service = seen.service && Slot::Get().Who() == "world " + std::to_string(id);
  }
  bothAlive.arrive_and_wait();  // neither world goes before the other has looked
}
}  // namespace

TEST(WorldOwned, WorldsOnTwoThreadsAtOnceEachSeeOnlyTheirOwnState) {
  std::barrier<> bothAlive(2);
  Seen seen[2];
  std::thread other([&] { Play(1, bothAlive, seen[1]); });
  Play(0, bothAlive, seen[0]);
  other.join();
  for (int id : {0, 1}) {
    SCOPED_TRACE("world " + std::to_string(id));
    EXPECT_TRUE(seen[id].current) << "the other thread's world was current";
    EXPECT_TRUE(seen[id].asset) << "the settings assets were shared";
    EXPECT_TRUE(seen[id].clock) << "the date-time source was shared";
    EXPECT_TRUE(seen[id].service) << "the installed service was shared";
  }
  EXPECT_EQ(World::CurrentOrNull(), nullptr);
  EXPECT_EQ(Assets::Find("Group"), nullptr) << "a world's assets outlived it";
}

TEST(WorldOwned, AServiceInstalledOutsideAnyWorldServesTheWorldsThatInstallNone) {
  Slot::Set(std::make_unique<Named>("outside"));
  {
    World first;
    EXPECT_EQ(Slot::Get().Who(), "outside");
    Slot::Set(std::make_unique<Named>("first's"));
    EXPECT_EQ(Slot::Get().Who(), "first's");
  }
  {
    World second;
    EXPECT_EQ(Slot::Get().Who(), "outside") << "an installation went beyond its world";
  }
  EXPECT_EQ(Slot::Get().Who(), "outside");
  Slot::Set(nullptr);
  // With nothing installed, each world makes its own fallback, not one shared with the other.
  World a;
  Service* ofA = &Slot::Get();
  {
    World b;
    EXPECT_EQ(Slot::Get().Who(), "fallback");
    EXPECT_NE(&Slot::Get(), ofA);
  }
  EXPECT_EQ(&Slot::Get(), ofA);
}

// Components are found by an interface they implement the way they are found by their class: the
// search skips inactive objects unless asked and hands back the interface of the component found.
#include <gtest/gtest.h>

#include "tests/platform/engine/WorldFixture.h"

namespace enginetest {
namespace {

class Named {
 public:
  virtual const char* Name() const = 0;

 protected:
  ~Named() = default;
};

// The interface is not the first base, so finding it must adjust the pointer.
class Speaker : public engine::ComponentOf<Speaker>, public Named {
 public:
  const char* Name() const override { return "speaker"; }
};
class Singer : public engine::ComponentOf<Singer>, public Named {
 public:
  const char* Name() const override { return "singer"; }
};

using FindByInterface = WorldFixture;

TEST_F(FindByInterface, TheFirstActiveImplementerIsFoundAsItsInterface) {
  engine::GameObject& off = world.CreateObject("off");
  off.AddComponent<Singer>();
  off.SetActive(false);
  world.CreateObject("plain").AddComponent<Host>();
  Speaker& speaker = world.CreateObject("on").AddComponent<Speaker>();

  Named* found = world.FindObjectOfType<Named>();
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found, static_cast<Named*>(&speaker));
  EXPECT_STREQ(found->Name(), "speaker");
}

TEST_F(FindByInterface, EveryImplementerIsListedAndInactiveOnesOnlyWhenAsked) {
  world.CreateObject("a").AddComponent<Speaker>();
  engine::GameObject& off = world.CreateObject("b");
  off.AddComponent<Singer>();
  off.SetActive(false);

  EXPECT_EQ(world.FindObjectsOfType<Named>().size(), 1u);
  EXPECT_EQ(world.FindObjectsOfType<Named>(true).size(), 2u);
}

TEST_F(FindByInterface, NoImplementerFindsNothing) {
  world.CreateObject("plain").AddComponent<Host>();
  EXPECT_EQ(world.FindObjectOfType<Named>(true), nullptr);
  EXPECT_TRUE(world.FindObjectsOfType<Named>(true).empty());
}

TEST_F(FindByInterface, AnObjectHandsOutTheInterfaceOfItsComponent) {
  engine::GameObject& o = world.CreateObject("o");
  o.AddComponent<Host>();
  Singer& singer = o.AddComponent<Singer>();
  EXPECT_EQ(o.GetComponent<Named>(), static_cast<Named*>(&singer));
}

}  // namespace
}  // namespace enginetest

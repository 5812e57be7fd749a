// Listing every settings asset held, as the remote-config start-up does to find its groups.
#include <gtest/gtest.h>

#include "platform/engine.h"

using namespace engine;

namespace {
struct Plain : SettingsAsset {
  const FieldTable& Fields() const override {
    static const FieldTable t;
    return t;
  }
};
}  // namespace

TEST(AssetsAll, ListsEveryHeldAssetInTheOrderTheyWereMade) {
  Assets::Clear();
  for (const char* n : {"B", "A", "C"}) {
    auto a = std::make_unique<Plain>();
    a->name = n;
    Assets::Put(std::move(a));
  }
  std::vector<std::string> names;
  for (SettingsAsset* a : Assets::All()) names.push_back(a->name);
  EXPECT_EQ(names, (std::vector<std::string>{"B", "A", "C"}));
  Assets::Clear();
  EXPECT_TRUE(Assets::All().empty());
}

// Settings assets that refer to other assets by name, and the enable step of a loaded asset.
#include <gtest/gtest.h>

#include "platform/engine.h"
#include "platform/engine/AssetField.h"

using namespace engine;

namespace {
// A minimal asset to be referred to. Its field table is a function-local static, built on first
// use and shared by all instances.
struct Leaf : SettingsAsset {
  int value = 1;
  const FieldTable& Fields() const override {
    static const FieldTable t({Field("value", &Leaf::value)});
    return t;
  }
};
struct Holder : SettingsAsset {
  // A plain pointer that does not own the asset; in JSON it is written as the asset's name, or
  // null.
  Leaf* leaf = nullptr;
  int enabled = 0;
  const FieldTable& Fields() const override {
    static const FieldTable t({AssetField("leaf", &Holder::leaf)});
    return t;
  }
  void OnEnable() override { ++enabled; }
};
struct AssetFieldTest : ::testing::Test {
  // The asset store is shared by the whole process, so it is emptied after each test; the
  // rejection test relies on finding it empty.
  void TearDown() override { Assets::Clear(); }
};
}  // namespace

TEST_F(AssetFieldTest, ANameLoadsThatAssetAndNullClearsTheReference) {
  Holder h;
  ASSERT_TRUE(JsonUtility::FromJsonOverwrite(R"({"leaf":"SharedLeaf"})", h));
  ASSERT_NE(h.leaf, nullptr);
  // Comparing addresses shows that the field refers to the shared asset, not to a separate copy.
  EXPECT_EQ(h.leaf, &Assets::Get<Leaf>("SharedLeaf"));
  EXPECT_EQ(JsonUtility::ToJson(h), R"({"leaf":"SharedLeaf"})");
  ASSERT_TRUE(JsonUtility::FromJsonOverwrite(R"({"leaf":null})", h));
  EXPECT_EQ(h.leaf, nullptr);
  EXPECT_EQ(JsonUtility::ToJson(h), R"({"leaf":null})");
}

TEST_F(AssetFieldTest, ANonTextOrEmptyNameIsRejectedWithoutLoadingAnything) {
  Holder h;
  for (const char* text : {R"({"leaf":3})", R"({"leaf":""})", R"({"leaf":{}})"}) {
    EXPECT_FALSE(JsonUtility::FromJsonOverwrite(text, h)) << text;
    EXPECT_EQ(h.leaf, nullptr);
  }
  // The holder is a local that was never put in the store, so any entry here would come from a
  // rejected name.
  EXPECT_TRUE(Assets::All().empty());
}

TEST_F(AssetFieldTest, AnAssetIsEnabledOnceWhenItIsPutInOrFirstLoaded) {
  auto made = std::make_unique<Holder>();
  made->name = "MadeInCode";
  // The reference is taken before the move and stays valid, since moving a unique_ptr does not
  // move the object.
  Holder& h = *made;
  Assets::Put(std::move(made));
  EXPECT_EQ(h.enabled, 1);
  EXPECT_EQ(Assets::Get<Holder>("Loaded").enabled, 1);
  // The second request returns the asset already held, so its count stays at one.
  EXPECT_EQ(Assets::Get<Holder>("Loaded").enabled, 1);
}

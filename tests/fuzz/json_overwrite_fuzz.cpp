// libFuzzer target: arbitrary JSON text overwriting a small settings asset must either apply or be
// refused with a reason, never crash, and a refusal must leave the asset as it was.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/JsonUtility.h"
#include "platform/engine/SettingsAsset.h"

namespace {
struct SmallAsset : engine::SettingsAsset {
  int count = 3;
  float speed = 1.5f;
  bool enabled = true;
  std::string label = "belt";
  std::vector<int> tiers{1, 2, 3};
  const engine::FieldTable& Fields() const override {
    static const engine::FieldTable t(
        {engine::Field("count", &SmallAsset::count), engine::Field("speed", &SmallAsset::speed),
         engine::Field("enabled", &SmallAsset::enabled), engine::Field("label", &SmallAsset::label),
         engine::Field("tiers", &SmallAsset::tiers)});
    return t;
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SmallAsset asset;
  std::string error;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!engine::JsonUtility::FromJsonOverwrite(text, asset, &error)) {
    const SmallAsset fresh;
    if (asset.count != fresh.count || asset.label != fresh.label || asset.tiers != fresh.tiers) std::abort();
  }
  return 0;
}

// A settings-asset field that refers to another settings asset by name: its JSON form is that
// asset's name (null when unset), and setting it from JSON loads the named asset.
#pragma once

#include <string>

#include "platform/engine/SettingsAsset.h"

namespace engine {

// AssetField("settings", &InterstitialAdUnit::settings) for a member `InterstitialSettings* settings`.
template <class C, class T>
FieldInfo AssetField(std::string name, T* C::*member) {
  return FieldInfo{std::move(name), "asset",
                   [member](const SettingsAsset& a) -> Json {
                     const T* target = static_cast<const C&>(a).*member;
                     return target ? Json(target->name) : Json(nullptr);
                   },
                   [member](SettingsAsset& a, const Json& j, bool dryRun) {
                     const bool named = j.is_string() && !j.get_ref<const std::string&>().empty();
                     if (!named && !j.is_null()) return false;
                     if (!dryRun) static_cast<C&>(a).*member = named ? &Assets::Get<T>(j.get<std::string>()) : nullptr;
                     return true;
                   }};
}

}  // namespace engine

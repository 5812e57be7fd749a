// The banner holder's uniqueness and its show request.
#include "framework/ads/BannerGameObject.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/engine/WorldOwned.h"

namespace Velmora::Ads {

namespace {
struct HeldBannerGameObject {
  engine::Ref<BannerGameObject> instance{};
};
}  // namespace

engine::Ref<BannerGameObject>& BannerGameObject::_instance() {
  return engine::OfWorld<HeldBannerGameObject>().instance;
}

void BannerGameObject::Awake() {
  if (!persist) return;
  if (_instance() && _instance().get() != this) {
    engine::Destroy(gameObject());
    return;
  }
  _instance().Reset(this);
  engine::DontDestroyOnLoad(gameObject());
}

void BannerGameObject::Start() {
  // A duplicate that removed itself may still reach its first frame before the end of frame.
  if (gameObject().destroying() || !adUnit) return;
  adUnit->Show();
}

}  // namespace Velmora::Ads

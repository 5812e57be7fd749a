// The simulated ad network's own view in a window: the open full-screen ad as a dark panel over
// everything, with its countdowns and a Close button, and every shown, filled banner as a strip.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ui.h"
#include "platform/services/SimulatedAdNetwork.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Text;
class World;
}  // namespace engine

namespace services {

class AdOverlay : public engine::ComponentOf<AdOverlay> {
 public:
  // Over every other layer of widgets, so that an open ad hides the whole game.
  static constexpr int kSortingOrder = engine::Canvas::kAdNetwork;
  // A banner strip's height in reference pixels: the standard 50-pixel phone banner of a
  // 1280 x 720 screen, on the reference canvas. Banners sit on the safe area's top or bottom edge.
  static constexpr float kBannerHeight = 75;

  // Creates the overlay on a persistent object of world; network must outlive that object.
  static AdOverlay& Create(engine::World& world, SimulatedAdNetwork& network);

  explicit AdOverlay(SimulatedAdNetwork* network) : network_(network) {}
  void Awake() override;
  // Follows the network's open ad and banners.
  void Update() override;
  void VisitRefs(engine::CloneMap& map) override;

  // the widgets, as tests and a window see them
  engine::GameObject* fullScreen() const { return fullScreen_; }
  engine::Button* closeButton() const { return close_; }
  // The texts shown for the open ad: title, network, countdown, reward (empty for interstitials).
  std::vector<std::string> texts() const;
  // The strip drawn for a banner unit, or nullptr when none has been seen.
  engine::GameObject* bannerStrip(const std::string& adUnitId) const;

 private:
  struct BannerStrip {
    std::string adUnitId;
    engine::Image* image = nullptr;
    engine::Text* label = nullptr;
  };

  void BuildFullScreen(engine::Transform& root);
  void ShowOpenAd(const SimulatedAdNetwork::OpenAd& ad);
  void ShowBanner(const SimulatedAdNetwork::BannerView& view);
  BannerStrip& StripFor(const std::string& adUnitId);

  SimulatedAdNetwork* network_;
  // widgets
  engine::Transform* banners_ = nullptr;      // parent of the strips, under the full-screen ad
  engine::GameObject* fullScreen_ = nullptr;  // the panel; inactive while no ad is open
  engine::Text* title_ = nullptr;
  engine::Text* networkName_ = nullptr;
  engine::Text* countdown_ = nullptr;
  engine::Text* reward_ = nullptr;  // rewarded ads only
  engine::Button* close_ = nullptr;
  std::vector<BannerStrip> strips_;  // one per banner unit, made when first seen
};

}  // namespace services
